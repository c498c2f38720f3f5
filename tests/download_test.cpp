// Downloads and the engine's helper processes on the real engine: a download whose network
// service stops, cut-off downloads that replace a file, and processes past their memory limit.
#include <gio/gio.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/download_windows.h"
#include "webkit/download_window.h"

namespace kivo::test {
namespace {

// The kernel's name for the engine's network process.
constexpr const char* kNetworkProcess = "WebKitNetworkPr";

Page Raw(std::string bytes, bool stalls = false) {
  Page page("");
  page.raw = std::move(bytes);
  page.stalls = stalls;
  return page;
}

std::string Head(const std::string& name, const std::string& more) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
         name + "\"\r\nConnection: close\r\n" + more + "\r\n";
}

// Ten lines of a report in chunks, of which only the first `sent` come; `cut` bytes more of
// the next chunk come too.
std::string Chunked(int sent, std::size_t cut = 0) {
  std::string body;
  for (int line = 1; line <= 10; ++line) {
    const std::string text = "line " + std::to_string(line) + " of the new report\n";
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", text.size());
    const std::string chunk = size + text + "\r\n";
    if (line > sent) {
      body += chunk.substr(0, cut);
      return body;
    }
    body += chunk;
  }
  return body + "0\r\n\r\n";
}

std::string Gzipped(const std::string& bytes) {
  g_autoptr(GZlibCompressor) compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
  g_autoptr(GInputStream) plain = g_memory_input_stream_new_from_data(bytes.data(), bytes.size(), nullptr);
  g_autoptr(GInputStream) packed = g_converter_input_stream_new(plain, G_CONVERTER(compressor));
  std::string out;
  char buffer[65536];
  for (gssize got; (got = g_input_stream_read(packed, buffer, sizeof buffer, nullptr, nullptr)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

// Four million bytes of text that packs well, as a log file does, yet not to nothing.
std::string LogText() {
  std::string text;
  for (int line = 0; text.size() < 4'000'000; ++line) {
    text += "entry " + std::to_string(line * 7919 % 100003) + " at " + std::to_string(line) + "\n";
  }
  return text.substr(0, 4'000'000);
}

class DownloadTest : public EngineFixture {
 protected:
  static testing::AssertionResult DownloadEnded() {
    if (RunUntil([] { return ShownDownload() && !ShownDownload()->Cancel.get_visible(); }, kLoadTimeout)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << (ShownDownload() ? ShownDownload()->Amount.get_text() : "no window");
  }

  std::set<std::string> FolderNames() const {
    const auto entries = downloads.Entries();
    return {entries.begin(), entries.end()};
  }

  // What the files in the desktop's Trash hold.
  static std::multiset<std::string> Trashed() {
    std::multiset<std::string> held;
    std::error_code none;
    const auto files = std::filesystem::path(Glib::get_user_data_dir()) / "Trash" / "files";
    for (const auto& entry : std::filesystem::directory_iterator(files, none)) {
      held.insert(Glib::file_get_contents(entry.path()));
    }
    return held;
  }

  std::string ListFile() const { return Glib::build_filename(Separate().cache_folder, "download-temporaries"); }

  // A program of its own on an engine with these limits, and its window at home.
  Form1& OpenLimited(const EngineSettings& limits) {
    limited.emplace(prompter, Separate(limits));
    small.emplace(ProgramSetup{[this] { return limited->MakeView(); }, prompter, folder / "Favorites", {}});
    Form1& w = small->OpenPrimaryWindow();
    EXPECT_TRUE(Loaded(w, "kivo:home"));
    return w;
  }

  std::optional<WebEngine> limited;
  std::optional<Program> small;
  TempFolder downloads;
  const std::string log = LogText();
  const std::string packed = Gzipped(log);
  LoopbackServer server{{
      {"/page", "<html><body>a page</body></html>"},
      {"/late-page", test::Late("<html><body>late</body></html>", 60000)},
      // Takes far more memory than the limit at once, and then keeps its process busy.
      {"/greedy", "<html><body>greedy<script>const kept = []; for (let i = 0; i < 16; i++) "
                  "kept.push(new Uint8Array(64 << 20).fill(i + 1)); "
                  "for (const end = Date.now() + 60000; Date.now() < end;) {}</script></body></html>"},
      {"/endless.bin", Raw(Head("keep.bin", "Content-Length: 200000000\r\n") + std::string(100000, 'e'), true)},
      {"/cut-at-chunk", Raw(Head("report.txt", "Transfer-Encoding: chunked\r\n") + Chunked(5))},
      {"/cut-in-chunk", Raw(Head("report.txt", "Transfer-Encoding: chunked\r\n") + Chunked(5, 8))},
      {"/cut-packed", Raw(Head("report.txt", "Content-Encoding: gzip\r\nContent-Length: " +
                                                 std::to_string(packed.size()) + "\r\n") +
                          packed.substr(0, packed.size() / 2))},
      {"/whole", Raw(Head("report.txt", "Content-Length: 13\r\n") + "a new report\n")},
  }};
};

// The engine says nothing when its network process ends, and asking it to cancel a download
// of that process would end the program.
TEST_F(DownloadTest, ADownloadWhoseNetworkServiceStopsFailsAndLeavesNothing) {
  Form1& w = OpenHome();
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/endless.bin"));
  ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->Amount.get_text() == "100.0 KB of 200.0 MB"; },
                       kLoadTimeout));
  DownloadWindow& window = *ShownDownload();
  // Listed where the next start looks for what a crash left.
  EXPECT_NE(Glib::file_get_contents(ListFile()).find(downloads.path()), std::string::npos);
  const std::set<pid_t> network = DescendantsNamed(kNetworkProcess);
  ASSERT_FALSE(network.empty());
  for (pid_t pid : network) kill(pid, SIGKILL);

  ASSERT_TRUE(Says(w, "Could not save keep.bin: the browser's network service stopped"));
  EXPECT_EQ(window.Pace.get_text(), "Not saved: the browser's network service stopped");
  EXPECT_FALSE(window.Cancel.get_visible());
  EXPECT_TRUE(window.Close.get_visible());
  EXPECT_TRUE(downloads.Entries().empty()) << downloads.Entries().front();
  EXPECT_FALSE(Glib::file_test(ListFile(), Glib::FILE_TEST_EXISTS));  // there only while downloads run
  // Nothing the user does to it reaches the engine's dead download.
  window.Cancel.clicked();
  engine.CancelDownloads();
  EXPECT_FALSE(engine.DownloadsRunning());
  window.Close.clicked();
  EXPECT_TRUE(RunUntil([] { return ShownDownload() == nullptr; }));

  Go(w, server.Url("/page"));
  EXPECT_TRUE(Loaded(w, server.Url("/page")));
}

// Whether the process has ended: gone, or dead and not yet waited for.
bool Ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// Cancel the moment the network service has gone, long before the watch looks again.
TEST_F(DownloadTest, CancelRightAfterTheNetworkServiceStopsIsSafe) {
  Form1& w = OpenLimited({.memory_check_interval = std::chrono::minutes(10)});
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/endless.bin"));
  ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->Amount.get_text() == "100.0 KB of 200.0 MB"; },
                       kLoadTimeout));
  const std::set<pid_t> network = DescendantsNamed(kNetworkProcess);
  ASSERT_FALSE(network.empty());
  for (pid_t pid : network) kill(pid, SIGKILL);
  ASSERT_TRUE(RunUntil([&] { return std::all_of(network.begin(), network.end(), Ended); }));
  ShownDownload()->Cancel.clicked();
  EXPECT_TRUE(RunUntil([] { return ShownDownload() && !ShownDownload()->Cancel.get_visible(); }));
  EXPECT_TRUE(downloads.Entries().empty()) << downloads.Entries().front();
  ShownDownload()->Close.clicked();
  Go(w, server.Url("/page"));
  EXPECT_TRUE(Loaded(w, server.Url("/page")));
}

// The engine names no reason of its own words for a load its network process took with it.
TEST_F(DownloadTest, APageLoadTheNetworkServiceTookWithItSaysSo) {
  Form1& w = OpenHome();
  Go(w, server.Url("/late-page"));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Opening page") == 0; }));
  for (pid_t pid : DescendantsNamed(kNetworkProcess)) kill(pid, SIGKILL);
  EXPECT_TRUE(Shows(w, server.Url("/late-page"),
                    "Cannot open " + server.Url("/late-page") + ": the browser's network service stopped"));
  EXPECT_TRUE(ProgressAtStart(w));
  Go(w, server.Url("/page"));
  EXPECT_TRUE(Loaded(w, server.Url("/page")));
}

// A download the engine calls finished may still be cut short where neither it nor its
// network library can tell; the file it replaces is then in the Trash, not lost.
TEST_F(DownloadTest, AFileADownloadReplacesGoesToTheTrash) {
  const struct {
    const char* name;
    const char* path;
    const char* status;
    std::string amount;  // what the window says came, at the end
    bool replaced;       // the old file went to the Trash for the new one
  } rows[] = {
      {"whole", "/whole", "Saved report.txt", "13 bytes of 13 bytes", true},
      {"cut at a chunk's end", "/cut-at-chunk", "Saved report.txt", "125 bytes", true},
      // The engine's own words, for a failure the browser has none of its own for.
      {"cut inside a chunk", "/cut-in-chunk", "Could not save report.txt: Connection terminated unexpectedly",
       "Starting...", false},
      // The packed length says nothing of the unpacked bytes that are counted.
      {"packed and cut", "/cut-packed", "Saved report.txt", "1.9 MB; its length cannot be checked", true},
  };
  Form1& w = OpenHome();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string old = "the user's report in " + downloads.path() + " before " + row.name;
    downloads.Write("report.txt", old);
    prompter.save_paths = {downloads / "report.txt"};
    Go(w, server.Url(row.path));
    ASSERT_TRUE(DownloadEnded());
    DownloadWindow& window = *ShownDownload();
    EXPECT_TRUE(Says(w, row.status));
    EXPECT_EQ(window.Amount.get_text(), row.amount);
    if (row.replaced) {
      EXPECT_EQ(window.Pace.get_text(),
                "Saved to " + downloads / "report.txt" + "\nThe file it replaced is in the Trash.");
      EXPECT_EQ(Trashed().count(old), 1u);
      EXPECT_NE(downloads.Read("report.txt"), old);
    } else {
      EXPECT_EQ(downloads.Read("report.txt"), old);
      EXPECT_EQ(Trashed().count(old), 0u);
    }
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"report.txt"}));
    // A screen reader hears the end, what came and where it went, as it comes, in a dialog.
    EXPECT_EQ(window.get_accessible()->get_role(), Atk::ROLE_DIALOG);
    EXPECT_TRUE(window.Notice.get_visible());
    EXPECT_EQ(window.Notice.get_accessible()->get_name(),
              window.get_title() + ". " + row.amount + ". " + window.Pace.get_text());
    window.Close.clicked();
    EXPECT_TRUE(RunUntil([] { return ShownDownload() == nullptr; }));
  }
}

}  // namespace
}  // namespace kivo::test

namespace kivo::test {
namespace {

// A file where the desktop's Trash would keep its folder, so that nothing can go there, while
// it lives.
class NoTrash {
 public:
  NoTrash() {
    if (std::filesystem::exists(trash_)) std::filesystem::rename(trash_, away_);
    Glib::file_set_contents(trash_, "no Trash here");
  }
  ~NoTrash() {
    std::filesystem::remove(trash_);
    if (std::filesystem::exists(away_)) std::filesystem::rename(away_, trash_);
  }
  NoTrash(const NoTrash&) = delete;
  NoTrash& operator=(const NoTrash&) = delete;

 private:
  const std::string trash_ = Glib::build_filename(Glib::get_user_data_dir(), "Trash");
  const std::string away_ = trash_ + ".away";
};

TEST_F(DownloadTest, AFileTheTrashCannotTakeIsKeptBesideTheNewOne) {
  Form1& w = OpenHome();
  NoTrash no_trash;
  downloads.Write("report.txt", "the user's report");
  downloads.Write("report (old).txt", "an older report the user kept");
  prompter.save_paths = {downloads / "report.txt"};
  Go(w, server.Url("/whole"));
  ASSERT_TRUE(DownloadEnded());
  EXPECT_TRUE(Says(w, "Saved report.txt"));
  EXPECT_EQ(ShownDownload()->Pace.get_text(), "Saved to " + downloads / "report.txt" +
                                                  "\nThe Trash could not take the file it replaced: it was kept "
                                                  "as report (old 2).txt.");
  EXPECT_EQ(downloads.Read("report.txt"), "a new report\n");
  EXPECT_EQ(downloads.Read("report (old 2).txt"), "the user's report");
  EXPECT_EQ(downloads.Read("report (old).txt"), "an older report the user kept");
  EXPECT_EQ(downloads.Entries().size(), 3u);
}

// A page's process holds its limit only between its scripts: one that is busy is ended from
// outside all the same, and so is the network process.
TEST_F(DownloadTest, ABusyPagePastTheMemoryLimitIsStopped) {
  Form1& w = OpenLimited({.memory_limit_mib = 500, .memory_check_interval = std::chrono::milliseconds(200)});
  Go(w, server.Url("/greedy"));
  ASSERT_TRUE(Says(w, "The page used too much memory and was stopped. Press Refresh."));
  Go(w, server.Url("/page"));
  EXPECT_TRUE(Loaded(w, server.Url("/page")));
}

// The network process takes in what a page sends whole before it goes out: a page sending
// more than the network process's limit ends it, and the downloads under way with it.
TEST_F(DownloadTest, ANetworkServicePastItsMemoryLimitIsStoppedAndItsDownloadsFail) {
  Form1& w = OpenLimited({.memory_limit_mib = 3000,
                          .network_memory_limit_mib = 200,
                          .memory_check_interval = std::chrono::milliseconds(200)});
  Go(w, server.Url("/page"));
  ASSERT_TRUE(Loaded(w, server.Url("/page")));
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/endless.bin"));
  ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->Amount.get_text() == "100.0 KB of 200.0 MB"; },
                       kLoadTimeout));
  ASSERT_TRUE(RunScript(w, "fetch('/sink', {method: 'POST', body: new Uint8Array(400 << 20).fill(7)}); 1"));
  EXPECT_TRUE(RunUntil(
      [] { return ShownDownload()->Pace.get_text() == "Not saved: the browser's network service stopped"; },
      kLoadTimeout))
      << ShownDownload()->Pace.get_text();
  EXPECT_TRUE(downloads.Entries().empty());
}

}  // namespace
}  // namespace kivo::test
