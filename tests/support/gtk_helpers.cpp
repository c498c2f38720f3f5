/*
 * Turns the default GLib main loop from inside a test and feeds GTK synthetic input. RunPast,
 * RunPastIdle and RunPastFrame each queue a callback that sets a local flag, then have RunUntil
 * turn the loop until it is set. PressKey and ClickAt build GDK events by hand and give them to
 * GTK directly, so the handlers run before the call returns.
 */
#include "support/gtk_helpers.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <chrono>

namespace kivo::test {

// The condition is tested before the clock, so one that already holds gives true even with a
// timeout of 0, and no callback runs.
bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto context = Glib::MainContext::get_default();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // A blocking iteration could sleep past the deadline when no source is due. The pause of 1 ms
    // keeps the wait from spinning.
    if (!context->iteration(false)) g_usleep(1000);
  }
  return true;
}

void RunFor(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The extra second puts RunUntil's own deadline behind this one, so that the condition ends the
  // wait.
  RunUntil([&] { return std::chrono::steady_clock::now() > deadline; }, ms + 1000);
}

void RunPast(std::chrono::milliseconds wait) {
  bool past = false;
  // GLib runs timeouts that are due in the order they were started.
  sigc::connection timer = Glib::signal_timeout().connect(
      [&] {
        past = true;
        return false;
      },
      static_cast<unsigned>(wait.count()));
  RunUntil([&] { return past; }, static_cast<int>(wait.count()) + 60000);
  // If the wait ran out, the callback is still connected and refers to the local flag, so it has
  // to go before the function returns.
  timer.disconnect();
}

void RunPastIdle() {
  bool past = false;
  // GLib runs the idle callbacks of one priority in the order they were added.
  sigc::connection idle = Glib::signal_idle().connect([&] {
    past = true;
    return false;
  });
  RunUntil([&] { return past; }, 60000);
  idle.disconnect();
}

void RunPastFrame(Gtk::Window& window) {
  if (!window.get_mapped()) return;  // such a window shows everything at once
  bool past = false;
  // A frame calls all of the window's tick callbacks before the loop goes on.
  const guint tick = window.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    past = true;
    return false;
  });
  // A callback that ran has removed itself by returning false, so its id is removed here only when
  // it never ran.
  if (!RunUntil([&] { return past; }, 60000)) window.remove_tick_callback(tick);
}

void PressKey(Gtk::Window& window, unsigned keyval, Gdk::ModifierType modifiers) {
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event must hold one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = static_cast<guint>(modifiers);
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

void ClickAt(Gtk::Widget& widget, int x, int y) {
  // For a widget without its own window allocated at (10, 40), a click at (5, 5) becomes (15, 45)
  // in the event.
  const Gtk::Allocation a = widget.get_allocation();
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.button = 1;
    // A widget without a window of its own gets the coordinates of its parent's.
    event->button.x = x + (widget.get_has_window() ? 0 : a.get_x());
    event->button.y = y + (widget.get_has_window() ? 0 : a.get_y());
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

std::vector<AtkObject*> RelationTargets(AtkObject* object, AtkRelationType type) {
  std::vector<AtkObject*> targets;
  AtkRelationSet* relations = atk_object_ref_relation_set(object);
  if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
    GPtrArray* array = atk_relation_get_target(relation);
    // No reference is taken: the caller must not unref these objects and can use them only while
    // something else keeps them alive.
    for (guint i = 0; i < array->len; ++i) targets.push_back(ATK_OBJECT(g_ptr_array_index(array, i)));
  }
  g_object_unref(relations);
  return targets;
}

}  // namespace kivo::test
