#pragma once

#include <string>
#include <string_view>

namespace kivo {

// Text of other encodings as UTF-8, read by GLib's converter; any bytes give valid UTF-8.

// Windows-1252, the code page of older systems' files and names. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are read as their C1 code points, as web browsers
// read them.
std::string FromWindows1252(std::string_view bytes);

// UTF-16 after its byte-order mark: a surrogate without its partner becomes U+FFFD and an odd
// last byte is dropped.
std::string FromUtf16(std::string_view bytes, bool big_endian);

}  // namespace kivo
