// The names and numbers a download shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "webkit/downloads.h"

namespace kivo {
namespace {

TEST(Downloads, NamesFitTheFileSystem) {
  const std::string e_acute = "\xC3\xA9";
  const struct {
    const char* name;
    std::string given, fitted;
  } rows[] = {
      {"short stays", "report.pdf", "report.pdf"},
      {"exactly 255 stays", std::string(251, 'a') + ".pdf", std::string(251, 'a') + ".pdf"},
      {"long keeps its extension", std::string(1000, 'a') + ".tar.gz", std::string(252, 'a') + ".gz"},
      {"no extension", std::string(300, 'b'), std::string(255, 'b')},
      {"a dot far back is no extension", "x." + std::string(300, 'c'), "x." + std::string(253, 'c')},
      {"whole characters", "a" + [&] { std::string s; for (int i = 0; i < 200; ++i) s += e_acute; return s; }() + ".txt",
       "a" + [&] { std::string s; for (int i = 0; i < 125; ++i) s += e_acute; return s; }() + ".txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string fitted = FittingFileName(row.given);
    EXPECT_EQ(fitted, row.fitted);
    EXPECT_LE(fitted.size(), 255u);
  }
}

TEST(Downloads, WhatACrashLeftBehindGoesButARunningDownloadStays) {
  test::TempFolder folder;
  const std::vector<std::string> left{".keep.bin.a1B2c3.part", ".keep.bin.a1B2c3.part.wkdownload"};
  // A running download's, and files no download listed, however alike their names.
  const std::vector<std::string> kept{".run.bin.Zz9Yy8.part", ".run.bin.Zz9Yy8.part.wkdownload", "keep.bin",
                                      ".other.bin.q1W2e3.part"};
  for (const auto& names : {left, kept}) {
    for (const std::string& name : names) folder.Write(name, "bytes");
  }
  TemporaryList list(folder / "cache");
  list.Add(folder / ".keep.bin.a1B2c3.part");
  list.Add(folder / ".run.bin.Zz9Yy8.part");
  list.Add(folder / ".gone.bin.AaBbCc.part");  // removed by hand already
  // A download of a program that still runs holds its file locked.
  const int running = open((folder / ".run.bin.Zz9Yy8.part").c_str(), O_RDONLY);
  ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);
  TemporaryList(folder / "cache").RemoveLeftovers();
  std::vector<std::string> expected = kept;
  expected.push_back("cache");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Entries(), expected);

  // Once that program has ended without tidying up, its file goes at the next start too.
  close(running);
  list.RemoveLeftovers();
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".other.bin.q1W2e3.part", "cache", "keep.bin"}));
}

TEST(Downloads, ByteCountsAreGrouped) {
  const std::pair<std::uint64_t, const char*> rows[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1000000, "1,000,000"}, {12345678901, "12,345,678,901"}};
  for (const auto& [number, shown] : rows) EXPECT_EQ(Grouped(number), shown) << number;
}

}  // namespace
}  // namespace kivo
