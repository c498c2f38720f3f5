#pragma once

#include <cmath>

// Window and control geometry is kept in twips, 1440 to the inch. GTK works in logical
// pixels at 96 dots per inch, 15 twips to the pixel; this is the one place that converts.
namespace kivo {

inline constexpr int kTwipsPerPixel = 15;

constexpr int ToPixels(double twips) {
  return static_cast<int>(twips >= 0 ? twips / kTwipsPerPixel + 0.5
                                     : twips / kTwipsPerPixel - 0.5);
}

constexpr int ToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace kivo
