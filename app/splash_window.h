#pragma once

#include <gtkmm/image.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <functional>

#include "platform/form.h"

namespace kivo {

// The splash window: one picture for a moment while the program starts.
class frmSplash : public Form {
 public:
  // `open_primary` opens the primary browser window when the splash's time is up.
  explicit frmSplash(std::function<void()> open_primary);
  ~frmSplash() override;

  void Form_Load() override;
  bool Timer1_Timer();

  static constexpr unsigned kInterval = 1500;  // ms

  Gtk::Layout client_;
  Gtk::Image Image1;

 private:
  std::function<void()> open_primary_;
  sigc::connection Timer1;
};

}  // namespace kivo
