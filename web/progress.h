#pragma once

#include <cstdint>

namespace kivo {

// Shows a reported progress on a bar whose bounds are single-precision numbers. The upper
// bound is set first; the value is then limited by the bound as the bar holds it, which for a
// maximum beyond 2^24 is the maximum rounded to single precision.
template <typename Bar>
void ShowProgress(Bar& bar, std::int32_t progress, std::int32_t progress_max) {
  if (progress_max < 1) progress_max = 1;
  bar.SetMax(static_cast<float>(progress_max));
  if (progress < 0) progress = 0;
  const float bound = bar.Max();
  if (static_cast<double>(progress) > static_cast<double>(bound)) progress = static_cast<std::int32_t>(bound);
  bar.SetValue(static_cast<float>(progress));
}

}  // namespace kivo
