#include "support/x_keys.h"

#include "support/gtk_helpers.h"

#include <gdk/gdkx.h>
// After the toolkit's headers: Xlib's macros would break them.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

namespace kivo::test {

void XKey(unsigned key, unsigned held) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const KeyCode code = XKeysymToKeycode(display, key);
  const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != key;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode modifier = held ? XKeysymToKeycode(display, held) : 0;
  if (modifier) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  if (modifier) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
  XFlush(display);
  RunFor(5);  // the toolkit reads the keys in order before the next
}

void XType(const std::string& text) {
  for (char c : text) XKey(static_cast<unsigned char>(c));
}

}  // namespace kivo::test
