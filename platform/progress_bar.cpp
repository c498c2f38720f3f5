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
  const double fraction = max_ > 0 ? static_cast<double>(value_) / max_ : 0.0;
  set_fraction(std::clamp(fraction, 0.0, 1.0));
}

}  // namespace kivo
