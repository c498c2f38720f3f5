// Where the keys go between a page and its window: Tab into and out of the page, and keys the engine passed by it.
#include "webkit/page_keyboard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace kivo {

PageKeyboard::PageKeyboard(Gtk::Widget& page) : page_(page) {
  page_.signal_key_press_event().connect(sigc::mem_fun(*this, &PageKeyboard::OnKeyPress), false);
  page_.signal_key_press_event().connect(sigc::mem_fun(*this, &PageKeyboard::OnKeyPassedOn), true);
  page_.signal_focus().connect(sigc::mem_fun(*this, &PageKeyboard::OnFocus), false);
}

PageKeyboard::~PageKeyboard() {
  handed_back_tab_.disconnect();
  focus_moves_.disconnect();
}

// Keys come only once the page is in the window it shows in.
Gtk::Window* PageKeyboard::Window() { return dynamic_cast<Gtk::Window*>(page_.get_toplevel()); }

// The X server's time only grows, round its 32 bits: a key press newer than all before is the
// user's, an older one the view's own sending again. A key made without a time is neither.
bool PageKeyboard::OnKeyPress(GdkEventKey* event) {
  const Key key{event->hardware_keycode, event->keyval};
  if (static_cast<gint32>(event->time - latest_) > 0) {
    latest_ = event->time;
    at_latest_.clear();
  }
  first_time_ = event->time != GDK_CURRENT_TIME && event->time == latest_ &&
                std::find(at_latest_.begin(), at_latest_.end(), key) == at_latest_.end();
  if (first_time_) at_latest_.push_back(key);
  NoteTab(event);
  return false;
}

// A key the page has left comes back to the view a second time. Passed on the first time, the
// key never reached the page; given to the view again, it does now that the view waits no more.
bool PageKeyboard::OnKeyPassedOn(GdkEventKey* event) {
  if (!std::exchange(first_time_, false)) return false;
  return gtk_widget_event(page_.gobj(), reinterpret_cast<GdkEvent*>(event));
}

void PageKeyboard::NoteTab(GdkEventKey* event) {
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab || event->keyval == GDK_KEY_KP_Tab;
  tab_ = tab ? std::optional<KeyPress>({event->time, event->keyval, event->state}) : std::nullopt;
  Gtk::Window* window = Window();
  if (tab && window && window != focus_watched_) {
    focus_moves_.disconnect();
    focus_moves_ = window->signal_set_focus().connect(sigc::mem_fun(*this, &PageKeyboard::FocusMoving), false);
    focus_watched_ = window;
  }
}

// WebKitGTK 2.50 takes the keyboard into the view as a whole and leaves the page's own focus
// where it was: the user's next Tab would be spent getting to the first link. The page is
// handed the Tab itself, which moves its focus from its start, or from its end for Shift+Tab.
bool PageKeyboard::OnFocus(Gtk::DirectionType direction) {
  const bool forward = direction == Gtk::DIR_TAB_FORWARD;
  if ((!forward && direction != Gtk::DIR_TAB_BACKWARD) || page_.has_focus()) return false;
  page_.grab_focus();
  GdkEvent* tab = gdk_event_new(GDK_KEY_PRESS);
  tab->key.window = GDK_WINDOW(g_object_ref(page_.get_window()->gobj()));
  tab->key.send_event = TRUE;
  tab->key.time = gtk_get_current_event_time();
  tab->key.keyval = forward ? GDK_KEY_Tab : GDK_KEY_ISO_Left_Tab;
  tab->key.state = forward ? 0 : GDK_SHIFT_MASK;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(page_.get_display()->gobj()), GDK_KEY_Tab,
                                        &keys, &count) && count > 0) {
    tab->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  gdk_event_set_device(tab, gdk_seat_get_keyboard(gdk_display_get_default_seat(page_.get_display()->gobj())));
  gtk_widget_event(page_.gobj(), tab);
  gdk_event_free(tab);
  return true;
}

void PageKeyboard::FocusMoving(Gtk::Widget* focus) {
  // The page's own move comes from the engine, outside any event of the user's.
  GdkEvent* current = gtk_get_current_event();
  const bool by_the_page = current == nullptr;
  if (current) gdk_event_free(current);
  Gtk::Window* window = Window();
  if (!by_the_page || !tab_ || !window || !focus || focus == &page_) return;
  if (!page_.has_focus()) {
    // The Tab came back first and the window has moved the focus on already: its move is kept.
    tab_.reset();
    g_signal_stop_emission_by_name(window->gobj(), "set-focus");
    return;
  }
  handed_back_tab_.disconnect();
  // Kept until that Tab comes: the user's next keys, coming from the X server, may be handled
  // before the engine's answer that brings it.
  handed_back_tab_ = window->signal_key_press_event().connect(
      [this, tab = *tab_](GdkEventKey* event) {
        if (event->time != tab.time || event->keyval != tab.keyval || event->state != tab.state) return false;
        handed_back_tab_.disconnect();
        return true;
      },
      false);
  tab_.reset();
}

}  // namespace kivo
