#include "platform/encoding.h"

#include <glib.h>

#include <algorithm>

namespace kivo {

namespace {

// `bytes` of `charset` as UTF-8. Where the converter finds `unit` bytes it cannot read,
// `unreadable` gives the text that stands for them, and the converter goes on after them.
template <typename Unreadable>
std::string Converted(std::string_view bytes, const char* charset, std::size_t unit, Unreadable unreadable) {
  std::string out;
  while (!bytes.empty()) {
    gsize read = 0, written = 0;
    g_autoptr(GError) error = nullptr;
    g_autofree char* text = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset, &read,
                                      &written, &error);
    if (text) {
      // A character cut off by the end of the input is left unread, without an error.
      out.append(text, written);
    } else {
      // The bytes before the unreadable ones are good.
      g_autofree char* good =
          read > 0 ? g_convert(bytes.data(), static_cast<gssize>(read), "UTF-8", charset, nullptr, &written, nullptr)
                   : nullptr;
      if (good) out.append(good, written);
    }
    if (read == bytes.size()) break;
    const std::size_t bad = std::min(unit, bytes.size() - read);
    out += unreadable(bytes.substr(read, bad));
    bytes.remove_prefix(read + bad);
  }
  return out;
}

}  // namespace

std::string FromWindows1252(std::string_view bytes) {
  return Converted(bytes, "WINDOWS-1252", 1, [](std::string_view byte) {
    char text[6];
    const int length = g_unichar_to_utf8(static_cast<unsigned char>(byte[0]), text);
    return std::string(text, static_cast<std::size_t>(length));
  });
}

std::string FromUtf16(std::string_view bytes, bool big_endian) {
  return Converted(bytes, big_endian ? "UTF-16BE" : "UTF-16LE", 2,
                   [](std::string_view unit) { return unit.size() == 2 ? std::string("\uFFFD") : std::string(); });
}

}  // namespace kivo
