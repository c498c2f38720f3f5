/*
 * Sends key, motion and button events through the XTest extension, so GTK receives them from the X
 * server like real input. Each sender flushes Xlib's buffer, then runs the main loop briefly so
 * that the events are handled before the next ones; GDK's default display must be an X11 one.
 */
#include "support/x_keys.h"

#include "support/gtk_helpers.h"

#include <gdk/gdkx.h>
// After the toolkit's headers: Xlib's macros would break them.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

namespace kivo::test {

void XKey(unsigned key) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const KeyCode code = XKeysymToKeycode(display, key);
  // Level 0 is what the key gives without Shift: on a US layout the key for 'A' gives 'a' there,
  // so Shift is held around it.
  const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != key;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XFlush(display);
  RunFor(5);  // the toolkit reads the keys in order before the next
}

void XType(const std::string& text) {
  // Each byte goes out as one key, which suits ASCII, where 'a' is 97 both as character and as key
  // value.
  for (char c : text) XKey(static_cast<unsigned char>(c));
}

void XKeyWith(unsigned modifier, unsigned key) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const KeyCode held = XKeysymToKeycode(display, modifier);
  XTestFakeKeyEvent(display, held, True, CurrentTime);
  XFlush(display);
  RunFor(5);
  XKey(key);
  XTestFakeKeyEvent(display, held, False, CurrentTime);
  XFlush(display);
  RunFor(5);
}

void XPointerTo(Gtk::Widget& widget, int x, int y) {
  int left = 0, top = 0;
  widget.get_window()->get_origin(left, top);
  // Such a widget draws in its parent's window: with that at 100,50 and the widget at 10,20 in it,
  // point 5,5 is 115,75 on the screen.
  if (!widget.get_has_window()) {
    left += widget.get_allocation().get_x();
    top += widget.get_allocation().get_y();
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, left + x, top + y, CurrentTime);
  XFlush(display);
  RunFor(5);
}

void XClick() {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  RunFor(5);
}

}  // namespace kivo::test
