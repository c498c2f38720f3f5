#include "web/address.h"

#include <glibmm/convert.h>
#include <glibmm/uriutils.h>

#include <algorithm>
#include <cctype>

#include "web/addresses.h"
#include "web/schemes.h"

namespace kivo {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A text with a blank inside, or a single word that cannot be a host name (no ".", ":" or
// "/"), is something to search for rather than an address.
bool IsSearch(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), IsBlank)) return true;
  return text.find_first_of(".:/") == std::string_view::npos &&
         !(text.size() == 9 && StartsWithNoCase(text, "localhost"));
}

}  // namespace

std::optional<std::string> LoadableAddress(std::string_view text,
                                           const std::function<bool(const std::string&)>& file_exists) {
  const std::string_view address = Trim(text);
  if (address.empty()) return std::nullopt;
  // Checked before anything else: "localhost:8080" must not be taken for a scheme.
  for (const Scheme& scheme : kSchemes) {
    if (scheme.typed && StartsWithNoCase(address, scheme.name) && address.substr(scheme.name.size()).starts_with(':')) {
      return std::string(address);
    }
  }
  if (address.front() == '/' && file_exists(std::string(address))) {
    try {
      return Glib::filename_to_uri(std::string(address));
    } catch (const Glib::Error&) {
      // Not a path GLib can express as a file address; treat it like any other text.
    }
  }
  if (IsSearch(address)) {
    return kSearchQuery + Glib::uri_escape_string(std::string(address), "", false);
  }
  return "http://" + std::string(address);
}

}  // namespace kivo
