// Every key the user presses in the page reaches the page, whatever became of the key before.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <sigc++/trackable.h>

#include <vector>

namespace kivo {

// WebKitGTK's view (2.50, GTK 3) hears from the page's process whether the page took a key
// only after the key press is handled, and then sends a key the page left through the window
// again; it takes the next key press it sees as that key coming back and passes it by the
// page. When the key went elsewhere meanwhile (the window put the focus in the address box at
// the L of Ctrl+L, before the page had answered for the Ctrl), the next key the user types in
// the page is passed by it: the page sees its release alone. This gives such a key to the
// page again, once the view has let its wait go.
class MissedKeys : public sigc::trackable {
 public:
  // Watches the engine's widget of a view.
  explicit MissedKeys(Gtk::Widget& page);
  MissedKeys(const MissedKeys&) = delete;
  MissedKeys& operator=(const MissedKeys&) = delete;

 private:
  // Before the view's own handling, and after it when the view passed the key on.
  bool OnKeyPress(GdkEventKey* event);
  bool OnKeyPassedOn(GdkEventKey* event);

  struct Key {
    guint16 code;
    guint keyval;
    bool operator==(const Key&) const = default;
  };
  Gtk::Widget& page_;
  guint32 latest_ = 0;             // the X server's time of the newest key press the view had
  std::vector<Key> at_latest_;     // ... and the key presses of that time
  bool first_time_ = false;        // the key press being handled had not come before
};

}  // namespace kivo
