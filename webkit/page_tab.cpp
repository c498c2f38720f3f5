// Where Tab takes the keyboard as it goes into and out of a page.
#include "webkit/page_tab.h"

#include <gtk/gtk.h>

namespace kivo {

PageTab::PageTab(Gtk::Widget& page) : page_(page) {
  // Before the page's own handling, which may take the event.
  page_.signal_key_press_event().connect(sigc::mem_fun(*this, &PageTab::OnKeyPress), false);
}

PageTab::~PageTab() {
  handed_back_tab_.disconnect();
  focus_moves_.disconnect();
}

// Keys come only once the page is in the window it shows in.
Gtk::Window* PageTab::Window() { return dynamic_cast<Gtk::Window*>(page_.get_toplevel()); }

bool PageTab::OnKeyPress(GdkEventKey* event) {
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab || event->keyval == GDK_KEY_KP_Tab;
  tab_ = tab ? std::optional<KeyPress>({event->time, event->keyval, event->state}) : std::nullopt;
  Gtk::Window* window = Window();
  if (tab && window && window != focus_watched_) {
    focus_moves_.disconnect();
    focus_moves_ = window->signal_set_focus().connect(sigc::mem_fun(*this, &PageTab::FocusMoving), false);
    focus_watched_ = window;
  }
  return false;
}

void PageTab::FocusMoving(Gtk::Widget* focus) {
  // The page's own move comes from the engine, outside any event of the user's.
  GdkEvent* current = gtk_get_current_event();
  const bool by_the_page = current == nullptr;
  if (current) gdk_event_free(current);
  Gtk::Window* window = Window();
  if (!by_the_page || !tab_ || !window || !focus || focus == &page_ || !page_.has_focus()) return;
  handed_back_tab_.disconnect();
  handed_back_tab_ = window->signal_key_press_event().connect(
      [this, tab = *tab_](GdkEventKey* event) {
        handed_back_tab_.disconnect();
        return event->time == tab.time && event->keyval == tab.keyval && event->state == tab.state;
      },
      false);
  tab_.reset();
}

}  // namespace kivo
