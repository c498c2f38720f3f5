// Where the keys go between a page and its window: Tab into and out of the page, and keys the engine passed by it.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/trackable.h>

#include <optional>
#include <vector>

namespace kivo {

// Tab or Shift+Tab from the window's controls goes into the page at its first or last link or
// field, as it would from the page's own start or end: the engine, given the keyboard, would
// hold it on the page as a whole. A Tab the page does not take comes back to the window, which
// moves the focus on: but a page that has no further place for the focus gives it away itself
// as well, before or after, and the focus would move twice. The first move is the one kept.
//
// WebKitGTK's view (2.50, GTK 3) hears from the page's process whether the page took a key
// only after the key press is handled, and then sends a key the page left through the window
// again; it takes the next key press it sees as that key coming back and passes it by the
// page. When the key went elsewhere meanwhile (the window put the focus in the address box at
// the L of Ctrl+L, before the page had answered for the Ctrl), the next key the user types in
// the page is passed by it: the page sees its release alone. Such a key is given to the page
// again, once the view has let its wait go.
class PageKeyboard : public sigc::trackable {
 public:
  explicit PageKeyboard(Gtk::Widget& page);
  ~PageKeyboard();
  PageKeyboard(const PageKeyboard&) = delete;
  PageKeyboard& operator=(const PageKeyboard&) = delete;

 private:
  struct KeyPress {
    guint32 time;
    guint keyval;
    guint state;
  };
  struct Key {
    guint16 code;
    guint keyval;
    bool operator==(const Key&) const = default;
  };
  // Before the view's own handling, and after it when the view passed the key on.
  bool OnKeyPress(GdkEventKey* event);
  bool OnKeyPassedOn(GdkEventKey* event);
  void NoteTab(GdkEventKey* event);
  bool OnFocus(Gtk::DirectionType direction);
  void FocusMoving(Gtk::Widget* focus);
  Gtk::Window* Window();

  Gtk::Widget& page_;
  // The Tab the page was last given, until the focus leaves it.
  std::optional<KeyPress> tab_;
  sigc::connection handed_back_tab_;  // the window is about to get a Tab the page has acted on
  sigc::connection focus_moves_;      // where the focus goes in the window the page is in
  Gtk::Window* focus_watched_ = nullptr;
  guint32 latest_ = 0;          // the X server's time of the newest key press the view had
  std::vector<Key> at_latest_;  // ... and the key presses of that time
  bool first_time_ = false;     // the key press being handled had not come before
};

}  // namespace kivo
