#pragma once

// The addresses built into the program.
namespace kivo {

inline constexpr const char* kProductHomepage = "kivo:home";
inline constexpr const char* kSearchPortal = "https://duckduckgo.com/";
// A typed text that is no address is searched for: the text follows, percent-encoded.
inline constexpr const char* kSearchQuery = "https://duckduckgo.com/?q=";
// The web view's own home page: the desktop names no browser home page.
inline constexpr const char* kBlankPage = "about:blank";

}  // namespace kivo
