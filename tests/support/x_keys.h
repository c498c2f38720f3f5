#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace kivo::test {

// Keys pressed and released on the X server, as a user's keyboard makes them: they reach the
// window with the input focus through the whole toolkit and the engine. `key` is a GDK key
// value; a character that needs Shift gets it.
void XKey(unsigned key);
void XType(const std::string& text);
// A key pressed while a modifier key (a GDK key value too: GDK_KEY_Control_L) is held, the
// modifier going down first and up last, as a user's fingers make Ctrl+L.
void XKeyWith(unsigned modifier, unsigned key);
// The pointer moved on the X server to a point of a widget that shows on the screen.
void XPointerTo(Gtk::Widget& widget, int x, int y);
// A click of the primary button where the pointer is.
void XClick();

}  // namespace kivo::test
