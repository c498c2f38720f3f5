#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivo {

// The first line of every favourite the program writes.
inline constexpr std::string_view kFavouriteHeader = "[Kivo Browser v1.8 usage only]";

// A favourite that cannot be written or read; what() gives the reason.
class FavouriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a favourite in the program's own form: the header line and the address line,
// each ending in CR LF.
std::string FavouriteText(std::string_view address);

// The address a favourite file's bytes hold: the second line whole after the program's own
// header line; otherwise the URL key of the [InternetShortcut] section wherever it stands,
// or, where there is none, what follows the first "=" of the second line, or the whole
// second line where it has no "=". The text is UTF-16 after its byte-order mark, else UTF-8
// (a leading mark skipped), else Windows-1252. Nothing when the file has no second line.
std::optional<std::string> FavouriteAddress(std::string_view bytes);

// Writes the favourite atomically: the old file stays whole when writing fails. A file whose
// name differs only in case is replaced under its own name. Refuses an address holding a
// line break. Throws FavouriteError.
void WriteFavourite(const std::string& path, std::string_view address);

// The largest file taken for a favourite.
inline constexpr std::size_t kLargestFavourite = 64 * 1024;

// Reads a favourite file. Throws FavouriteError, also for a file larger than
// kLargestFavourite.
std::string ReadFavourite(const std::string& path);

// The scheme, such as "javascript:", of an address that a favourite never opens: a script,
// which would run in whatever page is shown, or be taken for words to search for. Empty for
// an address a favourite opens. Blanks and controls before the scheme, and tabs and line
// breaks within it, are passed over, as a web engine passes over them.
std::string RefusedFavouriteScheme(std::string_view address);

// The path of the existing file in the same folder whose name equals the path's name but
// for case, or the path itself.
std::string CaselessPath(const std::string& path);

}  // namespace kivo
