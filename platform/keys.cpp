/*
 * Translates GDK key values and modifier masks into the handlers' own small integers, keeping no
 * state.
 */
#include "platform/keys.h"

#include <gdk/gdk.h>

namespace kivo {

int KeyCode(std::uint32_t keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return kKeyEnter;
    case GDK_KEY_Tab:
    // Shift+Tab usually arrives as this key value, so without it backward tabbing would give 0.
    case GDK_KEY_ISO_Left_Tab:
      return kKeyTab;
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Escape: return kKeyEscape;
    case GDK_KEY_space: return 32;
    case GDK_KEY_Left: return 37;
    case GDK_KEY_Up: return 38;
    case GDK_KEY_Right: return 39;
    case GDK_KEY_Down: return 40;
    case GDK_KEY_Delete: return 46;
    default: break;
  }
  // Folding case first makes 'a' (97) give 65; keypad digits have values outside both ranges and
  // give 0.
  const std::uint32_t upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return static_cast<int>(upper);
  return 0;
}

// Ctrl+Shift gives 2 | 1 = 3; other bits, such as Caps Lock, are dropped.
int ShiftState(std::uint32_t gdk_state) {
  return ((gdk_state & GDK_SHIFT_MASK) ? kShiftMask : 0) |
         ((gdk_state & GDK_CONTROL_MASK) ? kCtrlMask : 0) |
         ((gdk_state & GDK_MOD1_MASK) ? kAltMask : 0);
}

}  // namespace kivo
