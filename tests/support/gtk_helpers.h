#pragma once

#include <gtkmm/container.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <atk/atk.h>

#include <chrono>
#include <functional>
#include <vector>

namespace kivo::test {

// Runs the event loop until `done` holds or the time runs out; returns whether it held.
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 5000);
// Runs the event loop for a while.
void RunFor(int ms);
// Runs the event loop until a timeout of `wait` started now has run: by then every timeout of
// the program's as long or shorter, started before, has run too, however busy the machine.
void RunPast(std::chrono::milliseconds wait);
// Runs the event loop until an idle callback added now has run: by then every idle callback of
// the same or a higher priority added before it has run too, however busy the loop was.
void RunPastIdle();
// Runs the event loop until the window has drawn its next frame: by then what it was to show
// as of now is shown.
void RunPastFrame(Gtk::Window& window);
// Presses and releases a key on the window's focused widget through GTK's own event path.
void PressKey(Gtk::Window& window, unsigned keyval, Gdk::ModifierType modifiers = Gdk::ModifierType(0));
// A click of the primary button at a point of a widget, as the user's pointer makes it.
void ClickAt(Gtk::Widget& widget, int x, int y);

// The accessible objects that an object's relation of this kind names.
std::vector<AtkObject*> RelationTargets(AtkObject* object, AtkRelationType type);

// The first widget of a kind in a widget's tree, depth first, or null.
template <typename Widget>
Widget* FindIn(Gtk::Widget& widget) {
  if (auto* found = dynamic_cast<Widget*>(&widget)) return found;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Widget* found = FindIn<Widget>(*child)) return found;
    }
  }
  return nullptr;
}

}  // namespace kivo::test
