#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace kivo {

// What a web view does by itself for the keys and buttons the page leaves alone.
enum class PageCommand {
  Refresh, Back, Forward, Stop, Find, FindNext, FindPrevious, ZoomIn, ZoomOut, ZoomReset, Print, CaretBrowsing
};

// The command for a key pressed while the focus is in the page, if any. Only Ctrl, Shift and
// Alt count; Shift is no matter for the zoom keys, whose characters may need it.
std::optional<PageCommand> PageCommandForKey(guint keyval, GdkModifierType state);

// The command for a key that belongs to the browser, not the page: it runs before the page
// sees the key, as the page takes some of these keys itself (arrows scroll).
std::optional<PageCommand> BrowserCommandForKey(guint keyval, GdkModifierType state);

// The command for a mouse button pressed over the page: the back and forward buttons.
std::optional<PageCommand> PageCommandForButton(guint button);

// Whether a key pressed anywhere in a browser window puts the focus in its address box:
// Ctrl+L, Alt+D or F6.
bool IsAddressBoxKey(guint keyval, GdkModifierType state);

// What a key pressed anywhere in a browser window does to its full screen of the page: F11
// goes there or back, and Escape leaves it too.
enum class FullScreenKey { GoOrLeave, Leave };
std::optional<FullScreenKey> FullScreenKeyFor(guint keyval, GdkModifierType state);

// The zoom level one step in or out from `level` (between 30 % and 300 %).
double NextZoomLevel(double level, bool in);

}  // namespace kivo
