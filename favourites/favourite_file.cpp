#include "favourites/favourite_file.h"

#include <glib.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <glibmm/ustring.h>

#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/encoding.h"

namespace kivo {

namespace {

// The file's bytes as UTF-8 text: UTF-16 after its byte-order mark, UTF-8 without its
// mark, anything else as Windows-1252. NUL bytes are dropped: none can be part of an
// address, and a text shown in the window would end at one.
std::string DecodedText(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    text = FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    text = bytes;
  }
  std::erase(text, '\0');
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) text = FromWindows1252(text);
  return text;
}

// The file's lines; a line ends at CR LF, LF or a lone CR, and the last line may lack its end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string_view TrimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of the URL key of the file's [InternetShortcut] section, wherever the section
// stands: shortcuts written by newer systems open with a property section of their own.
std::optional<std::string_view> ShortcutUrl(const std::vector<std::string_view>& lines) {
  bool in_section = false;
  for (std::string_view line : lines) {
    const std::string_view trimmed = TrimmedBlanks(line);
    if (trimmed.starts_with('[')) {
      in_section = EqualsIgnoringCase(trimmed, "[InternetShortcut]");
      continue;
    }
    const std::size_t equals = line.find('=');
    if (in_section && equals != std::string_view::npos && EqualsIgnoringCase(TrimmedBlanks(line.substr(0, equals)), "URL")) {
      return line.substr(equals + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string FavouriteText(std::string_view address) {
  std::string text;
  text.reserve(kFavouriteHeader.size() + address.size() + 4);
  text.append(kFavouriteHeader).append("\r\n").append(address).append("\r\n");
  return text;
}

std::optional<std::string> FavouriteAddress(std::string_view bytes) {
  const std::string text = DecodedText(bytes);
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 2) return std::nullopt;
  const std::string_view second = lines[1];
  if (lines[0] == kFavouriteHeader) return std::string(second);
  if (const auto url = ShortcutUrl(lines)) return std::string(*url);
  const std::size_t equals = second.find('=');
  return std::string(equals == std::string_view::npos ? second : second.substr(equals + 1));
}

std::string RefusedFavouriteScheme(std::string_view address) {
  static constexpr std::string_view kScriptSchemes[] = {"javascript:", "vbscript:"};
  std::string start;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if ((start.empty() && byte <= 0x20) || c == '\t' || c == '\n' || c == '\r') continue;
    start.push_back(g_ascii_tolower(c));
    if (start.size() == 16) break;  // longer than any scheme looked for
  }
  for (std::string_view scheme : kScriptSchemes) {
    if (std::string_view(start).starts_with(scheme)) return std::string(scheme);
  }
  return {};
}

std::string CaselessPath(const std::string& path) {
  if (Glib::file_test(path, Glib::FILE_TEST_EXISTS)) return path;
  const Glib::ustring name = Glib::path_get_basename(path);
  if (!name.validate()) return path;
  const Glib::ustring wanted = name.casefold();
  const std::string folder = Glib::path_get_dirname(path);
  try {
    for (const std::string& existing : Glib::Dir(folder)) {
      const Glib::ustring candidate = existing;
      if (candidate.validate() && candidate.casefold() == wanted) return Glib::build_filename(folder, existing);
    }
  } catch (const Glib::FileError&) {
    // No folder to look in: the write that follows reports why.
  }
  return path;
}

void WriteFavourite(const std::string& path, std::string_view address) {
  if (address.find_first_of("\r\n") != std::string_view::npos) {
    throw FavouriteError("The address holds a line break, which a favourite cannot keep.");
  }
  try {
    Glib::file_set_contents(CaselessPath(path), FavouriteText(address));
  } catch (const Glib::FileError& error) {
    throw FavouriteError(error.what());
  }
}

std::string ReadFavourite(const std::string& path) {
  // A favourite is a few lines: a file far larger is no favourite, and reading it whole would
  // freeze the window and fill the memory.
  std::unique_ptr<FILE, int (*)(FILE*)> file(g_fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw FavouriteError("Cannot open the file: " + std::string(g_strerror(errno)) + ".");
  std::string bytes(kLargestFavourite + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get())) throw FavouriteError("Cannot read the file: " + std::string(g_strerror(errno)) + ".");
  if (bytes.size() > kLargestFavourite) {
    throw FavouriteError("The file is larger than " + std::to_string(kLargestFavourite / 1024) +
                         " KiB, far more than a favourite holds.");
  }
  std::optional<std::string> address = FavouriteAddress(bytes);
  if (!address) throw FavouriteError("The file ends before the line that holds the address.");
  return *address;
}

}  // namespace kivo
