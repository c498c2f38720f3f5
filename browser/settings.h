#pragma once

#include <string>

#include "web/addresses.h"

// The program's built-in settings.
namespace kivo {

inline constexpr const char* kDefaultAddressText = "http://";
inline constexpr const char* kWindowCaption = "Kivo Browser V1.8";

inline constexpr const char* kCreditLine = "Written by the Kivo Browser team, 2026";
inline constexpr const char* kContactEmail = "kivo-browser@example.org";
inline constexpr const char* kIcqNumber = "000000000";
inline constexpr const char* kAimHandle = "KivoBrowser";

// The About box's seven lines, joined by CR LF.
inline std::string AboutText() {
  return std::string(kCreditLine) + "\r\nKivo Browser v1.8\r\n\r\n" + kProductHomepage + "\r\n" +
         kContactEmail + "\r\nICQ : " + kIcqNumber + "\r\nAIM : " + kAimHandle;
}

}  // namespace kivo
