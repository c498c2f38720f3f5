#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include "platform/file_list.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

TEST(MatchesPattern, Table) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"a.url", "*.URL", true},   {"b.URL", "*.URL", true},    {"c.Url", "*.URL", true},
      {".url", "*.URL", true},    {"a.url.txt", "*.URL", false}, {"aurl", "*.URL", false},
      {"a.urls", "*.URL", false}, {"x.y.url", "*.URL", true},  {"ab", "a?", true},
      {"a", "a?", false},         {"anything", "*", true},     {"", "*", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
    EXPECT_EQ(MatchesPattern(row.name, row.pattern), row.matches);
  }
}

TEST(FileListBox, ListsMatchingFilesOnly) {
  test::TempFolder folder;
  for (const char* name : {"b.url", "A.URL", "c.Url", "notes.txt", ".hidden.url"}) folder.Write(name, "x");
  g_mkdir((folder / "sub.url").c_str(), 0700);
  FileListBox list;
  list.SetPattern("*.URL");
  list.SetPath(folder.path());
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"A.URL", "b.url", "c.Url"}));
  EXPECT_EQ(list.FileName(), "");
  ASSERT_TRUE(list.Select("b.url"));
  EXPECT_EQ(list.FileName(), "b.url");

  folder.Write("d.url", "x");
  list.Refresh();
  EXPECT_EQ(list.Names().size(), 4u);
  EXPECT_THROW(list.SetPath(folder / "missing"), std::runtime_error);
}

}  // namespace
}  // namespace kivo
