#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// Turns the text a user typed into an address the engine can load, as a system browser
// control does: a known scheme is kept, an existing absolute file path becomes a file
// address, a text that cannot be an address (a blank inside, or one word without ".", ":" or
// "/" other than "localhost") becomes a search on the search portal, anything else is taken
// for a web host. Blanks around the text are dropped; an empty text gives nothing to load.
// `file_exists` tells whether a path names a file.
std::optional<std::string> LoadableAddress(std::string_view text,
                                           const std::function<bool(const std::string&)>& file_exists);

}  // namespace kivo
