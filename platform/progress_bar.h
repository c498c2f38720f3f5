#pragma once

#include <gtkmm/progressbar.h>

namespace kivo {

// A progress bar whose bounds and value are single-precision numbers, read back exactly as
// stored. The lower bound is always 0; it starts at 0 to 100 with value 0.
class ProgressBar : public Gtk::ProgressBar {
 public:
  ProgressBar();

  float Max() const { return max_; }
  float Value() const { return value_; }
  void SetMax(float max);
  void SetValue(float value);

 private:
  void Redraw();

  float max_ = 100.0f;
  float value_ = 0.0f;
};

}  // namespace kivo
