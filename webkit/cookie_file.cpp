// Whether the engine's cookie file can be read, and where one that cannot is set aside.
#include "webkit/cookie_file.h"

#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/files.h"

namespace kivo {

namespace {

// The files SQLite keeps beside a database while it writes; each goes with its database.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// SQLite's own answer on what it finds in the file; only these two say the file itself is bad.
bool Unreadable(int code) { return (code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT; }

// Whether SQLite finds the file no database or a damaged one. The engine's network library
// (libsoup 3.2) reads the file with SQLite and, where it cannot, keeps no cookie at all and
// says so only on the error output.
bool DamagedDatabase(const std::string& path) {
  sqlite3* opened = nullptr;
  const int open = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, &sqlite3_close);
  if (open != SQLITE_OK) return Unreadable(open);
  sqlite3_stmt* prepared = nullptr;
  const int prepare = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &prepared, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(prepared, &sqlite3_finalize);
  if (prepare != SQLITE_OK) return Unreadable(prepare);
  const int step = sqlite3_step(check.get());
  if (step != SQLITE_ROW) return Unreadable(step);
  // One row "ok", else one row a problem found.
  const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  return !answer || std::string(answer) != "ok";
}

}  // namespace

std::optional<std::string> SetAsideUnreadableCookies(const std::string& path) {
  // An empty file is a database to be, which SQLite starts as it first writes.
  GStatBuf file;
  if (g_stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_size == 0 || !DamagedDatabase(path)) {
    return std::nullopt;
  }
  for (int tried = 1; tried <= 100; ++tried) {
    const std::string aside = path + ".corrupt" + (tried == 1 ? "" : "-" + std::to_string(tried));
    if (MoveWithoutReplacing(path, aside) == 0) {
      // A journal left beside the new file would be played into it.
      for (const char* companion : kCompanions) MoveWithoutReplacing(path + companion, aside + companion);
      return aside;
    }
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

}  // namespace kivo
