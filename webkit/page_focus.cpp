// When the keyboard goes to the page after the user's load, and when it stays where the user put it.
#include "webkit/page_focus.h"

#include <gtk/gtk.h>

namespace kivo {

void PageFocus::UserLoadStarted() {
  Forget();
  auto* window = dynamic_cast<Gtk::Window*>(page_.get_toplevel());
  if (!window) return;
  key_time_ = 0;
  key_code_ = 0;
  if (GdkEvent* event = gtk_get_current_event()) {
    if (event->type == GDK_KEY_PRESS) {
      key_time_ = event->key.time;
      key_code_ = event->key.hardware_keycode;
    }
    gdk_event_free(event);
  }
  focus_moved_ = window->signal_set_focus().connect([this](Gtk::Widget*) { Forget(); });
  // Connected ahead of the window's own handler, so that it sees keys the focused widget consumes.
  typed_ = window->signal_key_press_event().connect(sigc::mem_fun(*this, &PageFocus::OnKeyPress), false);
}

bool PageFocus::OnKeyPress(GdkEventKey* event) {
  // A held key's repeat has a later time, so it counts as typing.
  if (event->time != key_time_ || event->hardware_keycode != key_code_) Forget();
  return false;
}

void PageFocus::UserLoadCommitted() {
  if (!typed_.connected()) return;
  Forget();
  page_.grab_focus();
}

void PageFocus::Forget() {
  focus_moved_.disconnect();
  typed_.disconnect();
}

}  // namespace kivo
