#pragma once

#include <array>

#include "colours/colour_target.h"

namespace kivo {

struct PaletteEntry {
  const char* caption;
  Colour colour;
  // "Default" restores the system colours a window starts with.
  bool is_default = false;
};

inline constexpr std::array<PaletteEntry, 8> kPalette{{
    {"Red", 0x000000FF},
    {"Green", 0x0000C000},
    {"Yellow", 0x0000FFFF},
    {"Black", 0x00000000},
    {"White", 0x00FFFFFF},
    {"Blue", 0x00C00000},
    {"Default", kButtonFace, true},
    {"ALS", 0x00FF8080},
}};

enum class ColourGroup {
  MainColor,    // the window's own background
  ButtonColor,  // the picture buttons, then the address box, then the status line
};

// Sets the group's elements of the window to the entry, in the group's order.
void ApplyPaletteEntry(ColourTarget& window, ColourGroup group, const PaletteEntry& entry);

}  // namespace kivo
