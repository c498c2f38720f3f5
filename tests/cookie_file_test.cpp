// Which cookie files are set aside at start, and that nothing of them is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <glibmm/fileutils.h>

#include <optional>
#include <string>

#include "support/temp_folder.h"
#include "webkit/cookie_file.h"

namespace kivo {
namespace {

// The bytes of a cookie database as SQLite writes one.
std::string Database(const test::TempFolder& folder) {
  const std::string path = folder / "made.sqlite";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // With SQLite's usual page size of 4096 bytes this makes two pages: the first with the file
  // header and the schema, the second with the table's rows.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT);"
                         "INSERT INTO moz_cookies (name, value) VALUES ('login', 'kept');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The bytes are read only after the connection is closed, when SQLite is done with the file.
  sqlite3_close(db);
  return Glib::file_get_contents(path);
}

TEST(SetAsideUnreadableCookies, Table) {
  test::TempFolder made;
  const std::string database = Database(made);
  std::string damaged = database;  // its header whole, its table's page not
  // Without a second page there would be nothing to damage, and the row would test a sound
  // database.
  ASSERT_GT(damaged.size(), 4096u);
  // The first 4096 bytes stay as they are and the rest becomes 0xFF, so a check that reads only
  // the header would take this file for a good one.
  damaged.replace(4096, damaged.size() - 4096, damaged.size() - 4096, '\xFF');
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
    std::optional<std::string> earlier_aside;  // a cookies.sqlite.corrupt already there
    std::optional<std::string> aside;  // the name it is set aside as
  } rows[] = {
      {"a database", database, std::nullopt, std::nullopt},
      {"an empty file, a database to be", "", std::nullopt, std::nullopt},
      {"no file", std::nullopt, std::nullopt, std::nullopt},
      {"no database at all", "garbage " + std::string(5000, 'x'), std::nullopt, "cookies.sqlite.corrupt"},
      {"a damaged database", damaged, std::nullopt, "cookies.sqlite.corrupt"},
      {"beside one set aside before", "garbage", "older garbage", "cookies.sqlite.corrupt-2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempFolder folder;
    if (row.bytes) folder.Write("cookies.sqlite", *row.bytes);
    if (row.earlier_aside) folder.Write("cookies.sqlite.corrupt", *row.earlier_aside);
    // The log beside the database has to share its fate: moved under the matching name or left
    // where it is.
    if (row.bytes) folder.Write("cookies.sqlite-wal", "its log");
    const std::optional<std::string> aside = SetAsideUnreadableCookies(folder / "cookies.sqlite");
    EXPECT_EQ(aside, row.aside ? std::optional(folder / *row.aside) : std::nullopt);
    if (row.earlier_aside) {
      // The name was taken, so the new file goes to the one ending in -2 and the older one keeps
      // its bytes.
      EXPECT_EQ(folder.Read("cookies.sqlite.corrupt"), *row.earlier_aside);
    }
    if (!row.bytes) continue;
    if (aside) {
      EXPECT_EQ(folder.Read(*row.aside), *row.bytes);
      EXPECT_EQ(folder.Read(*row.aside + "-wal"), "its log");
      // Read gives "<missing>" for a file that is not there, so this shows a move and not a copy.
      EXPECT_EQ(folder.Read("cookies.sqlite"), "<missing>");
      EXPECT_EQ(folder.Read("cookies.sqlite-wal"), "<missing>");
    } else {
      // Looking into a file that is kept must not change it, not even an empty one.
      EXPECT_EQ(folder.Read("cookies.sqlite"), *row.bytes);
      EXPECT_EQ(folder.Read("cookies.sqlite-wal"), "its log");
    }
  }
}

}  // namespace
}  // namespace kivo
