// Whether the engine's cookie file can be read, and where one that cannot is set aside.
#pragma once

#include <optional>
#include <string>

namespace kivo {

// Where the cookie file at `path` was set aside because SQLite cannot read it (not a database,
// or a damaged one): beside it as "cookies.sqlite.corrupt" (or "-2", "-3"... after it where that
// name is taken), with its journal files, so that the engine starts a new one in its place and
// nothing of the old one is lost. Nothing when the file reads, is not there, or cannot be
// looked at or moved (another start holding it, a folder that cannot be written): it stays.
std::optional<std::string> SetAsideUnreadableCookies(const std::string& path);

}  // namespace kivo
