// Where Tab takes the keyboard as it goes into and out of a page.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/trackable.h>

#include <optional>

namespace kivo {

// Tab or Shift+Tab from the window's controls goes into the page at its first or last link or
// field, as it would from the page's own start or end: the engine, given the keyboard, would
// hold it on the page as a whole. A Tab the page does not take comes back to the window, which
// moves the focus on: but a page that has no further place for the focus gives it away itself
// as well, before or after, and the focus would move twice. The first move is the one kept.
class PageTab : public sigc::trackable {
 public:
  explicit PageTab(Gtk::Widget& page);
  ~PageTab();
  PageTab(const PageTab&) = delete;
  PageTab& operator=(const PageTab&) = delete;

 private:
  struct KeyPress {
    guint32 time;
    guint keyval;
    guint state;
  };
  bool OnKeyPress(GdkEventKey* event);
  bool OnFocus(Gtk::DirectionType direction);
  void FocusMoving(Gtk::Widget* focus);
  Gtk::Window* Window();

  Gtk::Widget& page_;
  // The Tab the page was last given, until the focus leaves it.
  std::optional<KeyPress> tab_;
  sigc::connection handed_back_tab_;  // the window is about to get a Tab the page has acted on
  sigc::connection focus_moves_;      // where the focus goes in the window the page is in
  Gtk::Window* focus_watched_ = nullptr;
};

}  // namespace kivo
