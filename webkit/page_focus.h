// When the keyboard goes to the page after the user's load, and when it stays where the user put it.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

namespace kivo {

// The keyboard goes to the page once a load the user started from the window has its page
// in, so that the page's own autofocus works and its keys scroll it; unless the user has
// moved the focus or typed since, whose typing must stay where the user put it.
class PageFocus {
 public:
  explicit PageFocus(Gtk::Widget& page) : page_(page) {}
  ~PageFocus() { Forget(); }
  PageFocus(const PageFocus&) = delete;
  PageFocus& operator=(const PageFocus&) = delete;

  // The user started a load from the window: an address, a button, a favourite.
  void UserLoadStarted();
  // The user's load has its page in: the page takes the keyboard.
  void UserLoadCommitted();
  // The user's load ended without a page of its own (failed, stopped, became a download).
  void Forget();

 private:
  bool OnKeyPress(GdkEventKey* event);

  Gtk::Widget& page_;
  sigc::connection focus_moved_;
  sigc::connection typed_;
  // The key that started the load, which the window is still handing on.
  guint32 key_time_ = 0;
  guint16 key_code_ = 0;
};

}  // namespace kivo
