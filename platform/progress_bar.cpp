#include "platform/progress_bar.h"

#include <algorithm>

namespace kivo {

ProgressBar::ProgressBar() { Redraw(); }

void ProgressBar::SetMax(float max) {
  max_ = max;
  Redraw();
}

void ProgressBar::SetValue(float value) {
  value_ = value;
  Redraw();
}

void ProgressBar::Redraw() {
  // The bar is drawn as a fraction; a value left above a lowered bound shows as full.
  const double fraction = std::clamp(max_ > 0 ? static_cast<double>(value_) / max_ : 0.0, 0.0, 1.0);
  // GTK lays the bar out and styles it again at each fraction it is given, even the same one:
  // a load sets the bound and the value at each step, often as they were.
  if (fraction != get_fraction()) set_fraction(fraction);
}

}  // namespace kivo
