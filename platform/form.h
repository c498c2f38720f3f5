#pragma once

#include <gtkmm/window.h>

namespace kivo {

// A top-level window with a Load event: it runs once, when the window is first shown and
// before it appears on screen.
class Form : public Gtk::Window {
 public:
  virtual void Form_Load() = 0;

 protected:
  void on_show() override {
    if (!loaded_) {
      loaded_ = true;
      Form_Load();
    }
    Gtk::Window::on_show();
  }

 private:
  bool loaded_ = false;
};

}  // namespace kivo
