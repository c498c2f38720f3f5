/*
 * Stateless lookups turn GDK key values, modifier bits and button numbers into page commands or
 * full-screen actions, and a zoom level into its neighbour. An empty result means the input has no
 * meaning here, so a caller can pass the event on. Modifier bits other than Ctrl, Shift and Alt
 * are masked off before comparing, so Num Lock does not disable a shortcut.
 */
#include "web/page_keys.h"

#include <algorithm>
#include <array>

namespace kivo {

namespace {

constexpr guint kControl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK;

struct KeyRow {
  guint keyval;
  guint modifiers;
  // Shift is removed from the pressed modifiers before comparing, so a row with this set must not
  // list kShift or it could never match.
  bool any_shift;
  PageCommand command;
};

// Letters must be lower case, as the pressed key is lowered before the search. Keep the size equal
// to the number of rows: a spare row would be all zeros and map key value 0 to Refresh.
constexpr std::array<KeyRow, 20> kKeys{{
    {GDK_KEY_F5, 0, false, PageCommand::Refresh},
    {GDK_KEY_r, kControl, false, PageCommand::Refresh},
    {GDK_KEY_Left, kAlt, false, PageCommand::Back},
    {GDK_KEY_Right, kAlt, false, PageCommand::Forward},
    {GDK_KEY_Escape, 0, false, PageCommand::Stop},
    {GDK_KEY_f, kControl, false, PageCommand::Find},
    {GDK_KEY_F3, 0, false, PageCommand::FindNext},
    {GDK_KEY_F3, kShift, false, PageCommand::FindPrevious},
    {GDK_KEY_g, kControl, false, PageCommand::FindNext},
    {GDK_KEY_g, kControl | kShift, false, PageCommand::FindPrevious},
    {GDK_KEY_plus, kControl, true, PageCommand::ZoomIn},
    {GDK_KEY_equal, kControl, true, PageCommand::ZoomIn},
    {GDK_KEY_KP_Add, kControl, true, PageCommand::ZoomIn},
    {GDK_KEY_minus, kControl, true, PageCommand::ZoomOut},
    {GDK_KEY_KP_Subtract, kControl, true, PageCommand::ZoomOut},
    {GDK_KEY_0, kControl, false, PageCommand::ZoomReset},
    {GDK_KEY_KP_0, kControl, false, PageCommand::ZoomReset},
    {GDK_KEY_KP_Insert, kControl, false, PageCommand::ZoomReset},  // keypad 0 without Num Lock
    {GDK_KEY_p, kControl, false, PageCommand::Print},
    {GDK_KEY_F7, 0, false, PageCommand::CaretBrowsing},
}};

// Must stay in ascending order: NextZoomLevel takes the first match from either end.
constexpr std::array<double, 13> kZoomLevels{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

}  // namespace

std::optional<PageCommand> PageCommandForKey(guint keyval, GdkModifierType state) {
  const guint key = gdk_keyval_to_lower(keyval);
  const guint modifiers = state & (kControl | kShift | kAlt);
  for (const KeyRow& row : kKeys) {
    // Ctrl+Shift+plus counts as Ctrl alone and zooms in, while Ctrl+Shift+R keeps its Shift and
    // matches no row.
    const guint counted = row.any_shift ? modifiers & ~kShift : modifiers;
    if (row.keyval == key && row.modifiers == counted) return row.command;
  }
  return std::nullopt;
}

std::optional<PageCommand> BrowserCommandForKey(guint keyval, GdkModifierType state) {
  const auto command = PageCommandForKey(keyval, state);
  // An empty optional equals neither value, so an unknown key falls through to the empty result.
  if (command == PageCommand::Back || command == PageCommand::Forward) return command;
  return std::nullopt;
}

std::optional<PageCommand> PageCommandForButton(guint button) {
  if (button == 8) return PageCommand::Back;
  if (button == 9) return PageCommand::Forward;
  return std::nullopt;
}

bool IsAddressBoxKey(guint keyval, GdkModifierType state) {
  const guint key = gdk_keyval_to_lower(keyval);
  const guint modifiers = state & (kControl | kShift | kAlt);
  return (key == GDK_KEY_l && modifiers == kControl) || (key == GDK_KEY_d && modifiers == kAlt) ||
         (key == GDK_KEY_F6 && modifiers == 0);
}

std::optional<FullScreenKey> FullScreenKeyFor(guint keyval, GdkModifierType state) {
  if ((state & (kControl | kShift | kAlt)) != 0) return std::nullopt;
  if (keyval == GDK_KEY_F11) return FullScreenKey::GoOrLeave;
  if (keyval == GDK_KEY_Escape) return FullScreenKey::Leave;
  return std::nullopt;
}

double NextZoomLevel(double level, bool in) {
  // A level between the steps goes to the next step in that direction.
  constexpr double kSlack = 0.001;
  if (in) {
    // The slack keeps a level that came back slightly rounded from yielding its own step again:
    // 1.0999 goes in to 1.25, not 1.1. From 1.05 the result is 1.1. At 3.0 or beyond nothing is
    // found and 3.0 is returned.
    auto next = std::find_if(kZoomLevels.begin(), kZoomLevels.end(), [&](double step) { return step > level + kSlack; });
    return next == kZoomLevels.end() ? kZoomLevels.back() : *next;
  }
  // Searched from the largest step down, so 1.05 goes out to 1.0; at 0.3 or below the result is
  // 0.3.
  auto next = std::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(), [&](double step) { return step < level - kSlack; });
  return next == kZoomLevels.rend() ? kZoomLevels.front() : *next;
}

}  // namespace kivo
