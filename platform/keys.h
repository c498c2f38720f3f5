#pragma once

#include <cstdint>

namespace kivo {

// Key codes as the handlers compare them: letters and digits are their upper-case ASCII codes.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEscape = 27;

// Shift state bits.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// The key code of a GDK key value; 0 for a key without one.
int KeyCode(std::uint32_t keyval);
// The shift state of a GDK modifier mask.
int ShiftState(std::uint32_t gdk_state);

}  // namespace kivo
