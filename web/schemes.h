// The schemes the browser knows, and what it does with addresses of each.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace kivo {

struct Scheme {
  std::string_view name;  // lower case, without the ":"
  bool engine;            // the engine opens it itself; any other goes to the desktop's program
  bool window;            // a page may open a window on it: a web, built-in or blank page
  bool typed;             // a typed text that starts with it is an address as it stands
};

inline constexpr std::array<Scheme, 23> kSchemes{{
    {"http", true, true, true},       {"https", true, true, true},    {"kivo", true, true, true},
    {"about", true, true, true},      {"file", true, false, true},    {"data", true, false, true},
    {"blob", true, false, true},      {"javascript", true, false, false},
    {"ftp", false, false, true},      {"mailto", false, false, true}, {"view-source", false, false, true},
    {"ws", false, false, true},       {"wss", false, false, true},    {"tel", false, false, true},
    {"sms", false, false, true},      {"callto", false, false, true}, {"sip", false, false, true},
    {"xmpp", false, false, true},     {"irc", false, false, true},    {"ircs", false, false, true},
    {"news", false, false, true},     {"magnet", false, false, true}, {"webcal", false, false, true},
}};

// The scheme of that name, in lower case, or null for one the browser does not know.
constexpr const Scheme* SchemeNamed(std::string_view name) {
  const auto* found = std::find_if(kSchemes.begin(), kSchemes.end(), [&](const Scheme& s) { return s.name == name; });
  return found == kSchemes.end() ? nullptr : found;
}

}  // namespace kivo
