// Website storage on the real engine stays within its share of the disk: a page that writes
// into IndexedDB without end is refused once its site's share is full.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <string>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

constexpr std::uintmax_t kMiB = 1024 * 1024;

// Writes a MiB of random bytes at a time, up to 64 MiB, and says in its title how far it came.
// As bytes, not as a Blob: the engine (WebKitGTK 2.50) counts a blob stored in IndexedDB by
// its address alone, and lets a page store any number of them past its share.
const char* const kFillingPage = R"(
const open = indexedDB.open('fill', 1);
open.onupgradeneeded = () => open.result.createObjectStore('bytes');
open.onerror = () => document.title = 'not opened: ' + open.error.name;
open.onsuccess = () => {
  const db = open.result, chunk = new Uint8Array(1 << 20);
  let written = 0;
  const next = () => {
    if (written == 64) return document.title = 'all written';
    for (let i = 0; i < chunk.length; i += 65536) crypto.getRandomValues(chunk.subarray(i, i + 65536));
    const t = db.transaction('bytes', 'readwrite');
    t.objectStore('bytes').put(chunk.slice().buffer, written);
    t.oncomplete = () => { written++; next(); };
    t.onabort = () => document.title = 'refused after ' + written + ' MiB: ' + (t.error ? t.error.name : 'aborted');
  };
  next();
};)";

std::uintmax_t VolumeSize(const std::string& path) {
  struct statvfs volume {};
  if (statvfs(path.c_str(), &volume) != 0) return 0;
  return static_cast<std::uintmax_t>(volume.f_blocks) * volume.f_frsize;
}

std::uintmax_t BytesUnder(const std::string& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

using StorageTest = test::EngineFixture;

// The site's share is set to 8 MiB of this volume, where the program's tenth would take long
// to fill; the page is refused at it, and what the site keeps stays near it.
TEST_F(StorageTest, APageFillingIndexedDbIsRefusedAtItsSitesShare) {
  test::LoopbackServer server{{{"/fill", test::ScriptPage(kFillingPage)}}};
  EngineSettings settings = Separate();
  settings.website_data_folder = folder / "shared-out";
  const std::uintmax_t volume = VolumeSize(folder.path());
  ASSERT_GT(volume, 64 * kMiB);
  settings.site_storage_share = 8.0 * kMiB / static_cast<double>(volume);
  WebEngine shared_out(prompter, settings);
  Program program_on_it(ProgramSetup{[&] { return shared_out.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = program_on_it.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  Go(w, server.Url("/fill"));
  ASSERT_TRUE(Loaded(w, server.Url("/fill")));
  ASSERT_TRUE(RunUntil([&] { return Title(w) != "" && Title(w) != server.Url("/fill"); }, 60000)) << Title(w);
  EXPECT_EQ(Title(w).rfind("refused after ", 0), 0u) << Title(w);
  EXPECT_NE(Title(w).find("QuotaExceededError"), std::string::npos) << Title(w);
  EXPECT_LT(BytesUnder(settings.website_data_folder), 16 * kMiB);
}

}  // namespace
}  // namespace kivo
