/*
 * Checks which files the file list shows, in what order and under which names. The tests fill a
 * temporary folder with real files, folders and links, point a FileListBox or ListFiles at it, and
 * compare the result with a table. Names have two forms, the bytes on disk and the UTF-8 text
 * shown, and the tests follow both from the folder through selection to the accessible table.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "platform/file_list.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

enum class Kind { File, Folder, LinkToFile, BrokenLink };

// One thing to put in the folder and the name the list must give it.
struct Entry {
  const char* on_disk;
  Kind kind;
  const char* shown;  // null: not listed
};

// Listed entries come in the order the list shows them.
const Entry kEntries[] = {
    {"9.url", Kind::File, "9.url"},
    {"10.url", Kind::File, "10.url"},
    {"a.url", Kind::File, "a.url"},
    {"B.URL", Kind::File, "B.URL"},
    {"caf\xE9.url", Kind::File, "caf\xC3\xA9.url"},  // an old system's Windows-1252 name
    {"d.Url", Kind::File, "d.Url"},
    {"link.url", Kind::LinkToFile, "link.url"},
    {"w\x81.url", Kind::File, "w\xC2\x81.url"},  // a byte Windows-1252 leaves undefined, read as browsers do
    {"x.y.url", Kind::File, "x.y.url"},
    {"Z\xC3\xA9.URL", Kind::File, "Z\xC3\xA9.URL"},
    {"notes.txt", Kind::File, nullptr},
    {"a.url.txt", Kind::File, nullptr},
    {"aurl", Kind::File, nullptr},
    {".hidden.url", Kind::File, nullptr},
    {"sub.url", Kind::Folder, nullptr},
    {"gone.url", Kind::BrokenLink, nullptr},
};

// The link to notes.txt is made before that file is, which works because a link's target is looked
// up only when it is followed. The whole table must therefore be made before the folder is listed.
void Make(const test::TempFolder& folder, const Entry& entry) {
  const std::string path = folder / entry.on_disk;
  switch (entry.kind) {
    case Kind::File: folder.Write(entry.on_disk, "x"); break;
    case Kind::Folder: ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0); break;
    case Kind::LinkToFile: ASSERT_EQ(symlink("notes.txt", path.c_str()), 0); break;
    case Kind::BrokenLink: ASSERT_EQ(symlink("nowhere", path.c_str()), 0); break;
  }
}

TEST(FileListBox, ListsMatchingFilesByTheirShownNames) {
  test::TempFolder folder;
  std::vector<std::string> shown;
  for (const Entry& entry : kEntries) {
    Make(folder, entry);
    // Collected in table order, so the comparison below checks the sorting too: 9 comes before 10
    // as a number, and a before B whatever the case.
    if (entry.shown) shown.push_back(entry.shown);
  }
  FileListBox list;
  // Upper case on purpose: the pattern has to match a.url and d.Url as well.
  list.SetPattern("*.URL");
  list.SetPath(folder.path());
  EXPECT_EQ(list.Names(), shown);
  EXPECT_EQ(list.FileName(), "");
  EXPECT_EQ(list.FileNameOnDisk(), "");

  for (const Entry& entry : kEntries) {
    if (!entry.shown) continue;
    SCOPED_TRACE(entry.shown);
    ASSERT_TRUE(list.Select(entry.shown));
    EXPECT_EQ(list.FileName(), entry.shown);
    // Selecting by the shown name must lead back to the exact bytes on disk, also where the two
    // differ, as with the E9 byte.
    EXPECT_EQ(list.FileNameOnDisk(), entry.on_disk);
  }

  folder.Write("e.url", "x");
  list.Refresh();
  EXPECT_EQ(list.Names().size(), shown.size() + 1);
  EXPECT_THROW(list.SetPath(folder / "missing"), std::runtime_error);
}

TEST(FileListBox, PatternWildcards) {
  struct Case {
    const char* pattern;
    std::vector<std::string> shown;
  };
  // A question mark stands for exactly one character, so "a?" takes ab but not the longer AB.url,
  // and "?" takes only b.
  const Case cases[] = {
      {"*", {"ab", "AB.url", "b"}},
      {"a?", {"ab"}},
      {"*.url", {"AB.url"}},
      {"?", {"b"}},
  };
  test::TempFolder folder;
  for (const char* name : {"ab", "AB.url", "b"}) folder.Write(name, "x");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.pattern);
    std::vector<std::string> shown;
    for (const ListedFile& file : ListFiles(folder.path(), row.pattern)) shown.push_back(file.shown);
    EXPECT_EQ(shown, row.shown);
  }
}

// A screen reader reads the list through its accessible table: every row is there, by the
// name the list shows, whatever way the rows were put in.
TEST(FileListBox, EveryRowReachesAScreenReaderByItsShownName) {
  test::TempFolder folder;
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) folder.Write("Site " + std::to_string(i) + ".url", "x");
  folder.Write("caf\xE9.url", "x");
  FileListBox list;
  list.SetPattern("*.URL");
  list.SetPath(folder.path());
  const std::vector<std::string> names = list.Names();
  ASSERT_EQ(names.size(), std::size_t{kFiles + 1});

  AtkObject* table = gtk_widget_get_accessible(list.get_child()->gobj());
  ASSERT_TRUE(ATK_IS_TABLE(table));
  ASSERT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), kFiles + 1);
  // The first, second, middle and last of the 301 rows, so rows far outside the visible part are
  // checked too.
  for (const int row : {0, 1, kFiles / 2, kFiles}) {
    SCOPED_TRACE(row);
    // The cell comes with a reference of its own, released at the end of each round.
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(atk_object_get_name(cell), names[static_cast<std::size_t>(row)].c_str());
    g_object_unref(cell);
  }
  EXPECT_EQ(names.front(), "caf\xC3\xA9.url");
}

}  // namespace
}  // namespace kivo
