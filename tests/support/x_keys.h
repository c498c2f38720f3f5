#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace kivo::test {

// Keys pressed and released on the X server, as a user's keyboard makes them: they reach the
// window with the input focus through the whole toolkit and the engine. `key` is a GDK key
// value; a character that needs Shift gets it.
void XKey(unsigned key);
void XType(const std::string& text);
// `key` pressed and released while `modifier` (a modifier's key value, such as Control_L) is held.
void XChord(unsigned modifier, unsigned key);
// The pointer moved by the X server to a point of a widget, and a click of the primary button
// where it is.
void XPointTo(Gtk::Widget& widget, int x, int y);
void XClick();

}  // namespace kivo::test
