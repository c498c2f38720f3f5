// Which files in the favourites folder a save cut short left behind, and what becomes of them.
#include "favourites/leftovers.h"

#include <giomm/file.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "favourites/favourite_file.h"
#include "platform/files.h"

namespace kivo {

namespace {

// The favourite writer's atomic write (g_file_set_contents, GLib 2.74) writes to the
// favourite's name with "." and six of these characters after it, then renames.
constexpr std::string_view kTemporaryCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryLength = 6;
constexpr std::string_view kExtension = ".url";

// A temporary younger than this may be another running start's save, which takes a moment.
constexpr std::chrono::minutes kSaveUnderWay{1};

// Named as a save's temporary: a favourite's name (no hidden file's, the extension in any case,
// as the writer keeps an existing file's) and the suffix.
bool NamedAsTemporary(std::string_view name) {
  if (name.size() < kTemporaryLength + 1) return false;
  const std::string_view suffix = name.substr(name.size() - kTemporaryLength);
  if (suffix.find_first_not_of(kTemporaryCharacters) != std::string_view::npos) return false;
  const std::string_view favourite = name.substr(0, name.size() - kTemporaryLength - 1);
  if (name[favourite.size()] != '.' || favourite.size() <= kExtension.size() || favourite.starts_with('.')) {
    return false;
  }
  const std::string_view extension = favourite.substr(favourite.size() - kExtension.size());
  return g_ascii_strncasecmp(extension.data(), kExtension.data(), kExtension.size()) == 0;
}

}  // namespace

Leftover LeftoverOf(std::string_view name, std::string_view bytes) {
  if (!NamedAsTemporary(name) || bytes.size() > kLargestFavourite) return Leftover::None;
  // The program's own form: the header line, then the address line, each ending in CR LF.
  const std::string header = std::string(kFavouriteHeader) + "\r\n";
  if (bytes.size() <= header.size()) return std::string_view(header).starts_with(bytes) ? Leftover::Cut : Leftover::None;
  if (!bytes.starts_with(header)) return Leftover::None;
  const std::string_view address_line = bytes.substr(header.size());
  const std::size_t end = address_line.find_first_of("\r\n");
  if (end == std::string_view::npos) return Leftover::Cut;
  const std::string_view line_end = address_line.substr(end);
  if (line_end == "\r\n") return Leftover::Whole;
  return line_end == "\r" ? Leftover::Cut : Leftover::None;
}

std::string FavouriteOfLeftover(std::string_view name) {
  return std::string(name.substr(0, name.size() - kTemporaryLength - 1));
}

void ClearFavouriteLeftovers(const std::string& folder, std::chrono::system_clock::time_point now) {
  std::vector<std::string> names;
  try {
    for (const std::string& name : Glib::Dir(folder)) {
      if (NamedAsTemporary(name)) names.push_back(name);
    }
  } catch (const Glib::FileError&) {
    return;  // no folder yet, or none to be read: no save has left anything there
  }
  const auto young = std::chrono::system_clock::to_time_t(now - kSaveUnderWay);
  for (const std::string& name : names) {
    const std::string path = Glib::build_filename(folder, name);
    GStatBuf file;
    // Not through a link: only the folder's own files.
    if (g_lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_mtime > young ||
        file.st_size > static_cast<off_t>(kLargestFavourite)) {
      continue;
    }
    std::string bytes;
    try {
      bytes = Glib::file_get_contents(path);
    } catch (const Glib::FileError&) {
      continue;
    }
    const Leftover leftover = LeftoverOf(name, bytes);
    if (leftover == Leftover::None) continue;
    // A whole save becomes the favourite where none has its name. Anything else that looks
    // like a leftover goes where the user can still get it back: the name alone cannot prove
    // that no one made the file.
    if (leftover == Leftover::Whole) {
      const std::string favourite = Glib::build_filename(folder, FavouriteOfLeftover(name));
      if (!Glib::file_test(CaselessPath(favourite), Glib::FILE_TEST_EXISTS) &&
          MoveWithoutReplacing(path, favourite) == 0) {
        continue;
      }
    }
    try {
      Gio::File::create_for_path(path)->trash();
    } catch (const Glib::Error&) {
      // No Trash here: it stays where it is, lost to no one.
    }
  }
}

}  // namespace kivo
