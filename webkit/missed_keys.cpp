// Every key the user presses in the page reaches the page, whatever became of the key before.
#include "webkit/missed_keys.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace kivo {

MissedKeys::MissedKeys(Gtk::Widget& page) : page_(page) {
  page.signal_key_press_event().connect(sigc::mem_fun(*this, &MissedKeys::OnKeyPress), false);
  page.signal_key_press_event().connect(sigc::mem_fun(*this, &MissedKeys::OnKeyPassedOn), true);
}

// The X server's time only grows, round its 32 bits: a key press newer than all before is the
// user's, an older one the view's own sending again. A key made without a time is neither.
bool MissedKeys::OnKeyPress(GdkEventKey* event) {
  const Key key{event->hardware_keycode, event->keyval};
  if (static_cast<gint32>(event->time - latest_) > 0) {
    latest_ = event->time;
    at_latest_.clear();
  }
  first_time_ = event->time != GDK_CURRENT_TIME && event->time == latest_ &&
                std::find(at_latest_.begin(), at_latest_.end(), key) == at_latest_.end();
  if (first_time_) at_latest_.push_back(key);
  return false;
}

// A key the page has left comes back to the view a second time. Passed on the first time, the
// key never reached the page; given to the view again, it does now that the view waits no more.
bool MissedKeys::OnKeyPassedOn(GdkEventKey* event) {
  if (!std::exchange(first_time_, false)) return false;
  return gtk_widget_event(page_.gobj(), reinterpret_cast<GdkEvent*>(event));
}

}  // namespace kivo
