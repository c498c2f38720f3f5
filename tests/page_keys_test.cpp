#include <gtest/gtest.h>

#include "web/page_keys.h"

namespace kivo {
namespace {

constexpr auto kNone = static_cast<GdkModifierType>(0);
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;
// In C++ the OR of two GdkModifierType values is an integer, so combined masks need a cast back.
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// Modifiers must match closely: Shift turns F3 into FindPrevious and unbinds F7, and an added Alt
// unbinds Ctrl+R. Caps Lock is ignored, though it changes the keyval to a capital R. Shift is also
// accepted with plus, which many layouts can type only that way.
TEST(PageCommandForKey, Table) {
  const struct {
    const char* name;
    guint keyval;
    GdkModifierType state;
    std::optional<PageCommand> command;
  } rows[] = {
      {"F5", GDK_KEY_F5, kNone, PageCommand::Refresh},
      {"Ctrl+R", GDK_KEY_r, kCtrl, PageCommand::Refresh},
      {"Ctrl+R with Caps Lock", GDK_KEY_R, static_cast<GdkModifierType>(kCtrl | GDK_LOCK_MASK), PageCommand::Refresh},
      {"Alt+Left", GDK_KEY_Left, kAlt, PageCommand::Back},
      {"Alt+Right", GDK_KEY_Right, kAlt, PageCommand::Forward},
      {"Escape", GDK_KEY_Escape, kNone, PageCommand::Stop},
      {"Ctrl+F", GDK_KEY_f, kCtrl, PageCommand::Find},
      {"F3", GDK_KEY_F3, kNone, PageCommand::FindNext},
      {"Shift+F3", GDK_KEY_F3, kShift, PageCommand::FindPrevious},
      {"Ctrl+G", GDK_KEY_g, kCtrl, PageCommand::FindNext},
      {"Ctrl+Shift+G", GDK_KEY_G, kCtrlShift, PageCommand::FindPrevious},
      {"Ctrl+plus, typed with Shift", GDK_KEY_plus, kCtrlShift, PageCommand::ZoomIn},
      {"Ctrl+equals", GDK_KEY_equal, kCtrl, PageCommand::ZoomIn},
      {"Ctrl+keypad plus", GDK_KEY_KP_Add, kCtrl, PageCommand::ZoomIn},
      {"Ctrl+minus", GDK_KEY_minus, kCtrl, PageCommand::ZoomOut},
      {"Ctrl+0", GDK_KEY_0, kCtrl, PageCommand::ZoomReset},
      {"Ctrl+P", GDK_KEY_p, kCtrl, PageCommand::Print},
      {"F7", GDK_KEY_F7, kNone, PageCommand::CaretBrowsing},
      {"Shift+F7 is not bound", GDK_KEY_F7, kShift, std::nullopt},
      {"Left alone is the page's", GDK_KEY_Left, kNone, std::nullopt},
      {"R alone is typing", GDK_KEY_r, kNone, std::nullopt},
      {"Ctrl+Alt+R is not Refresh", GDK_KEY_r, static_cast<GdkModifierType>(kCtrl | kAlt), std::nullopt},
      {"Ctrl+F5 is not bound", GDK_KEY_F5, kCtrl, std::nullopt},
      {"Ctrl+L belongs to the window", GDK_KEY_l, kCtrl, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PageCommandForKey(row.keyval, row.state), row.command);
  }
}

TEST(PageCommandForButton, BackAndForwardButtonsOnly) {
  EXPECT_EQ(PageCommandForButton(8), PageCommand::Back);
  EXPECT_EQ(PageCommandForButton(9), PageCommand::Forward);
  // Covers the three ordinary buttons and the first number past the bound pair.
  for (guint button : {1u, 2u, 3u, 10u}) EXPECT_EQ(PageCommandForButton(button), std::nullopt) << button;
}

// Ctrl+L counts in either letter case, but the modifier has to be the right one: D needs Alt, not
// Ctrl, and F6 must come without Shift.
TEST(IsAddressBoxKey, Table) {
  EXPECT_TRUE(IsAddressBoxKey(GDK_KEY_l, kCtrl));
  EXPECT_TRUE(IsAddressBoxKey(GDK_KEY_L, kCtrl));
  EXPECT_TRUE(IsAddressBoxKey(GDK_KEY_d, kAlt));
  EXPECT_TRUE(IsAddressBoxKey(GDK_KEY_F6, kNone));
  EXPECT_FALSE(IsAddressBoxKey(GDK_KEY_l, kNone));
  EXPECT_FALSE(IsAddressBoxKey(GDK_KEY_d, kCtrl));
  EXPECT_FALSE(IsAddressBoxKey(GDK_KEY_F6, kShift));
}

TEST(FullScreenKeyFor, Table) {
  const struct {
    const char* name;
    guint keyval;
    GdkModifierType state;
    std::optional<FullScreenKey> key;
  } rows[] = {
      {"F11", GDK_KEY_F11, kNone, FullScreenKey::GoOrLeave},
      {"F11 with Caps Lock", GDK_KEY_F11, GDK_LOCK_MASK, FullScreenKey::GoOrLeave},
      {"Escape", GDK_KEY_Escape, kNone, FullScreenKey::Leave},
      {"Shift+F11 is not bound", GDK_KEY_F11, kShift, std::nullopt},
      {"Ctrl+F11 is not bound", GDK_KEY_F11, kCtrl, std::nullopt},
      {"Alt+Escape is the desktop's", GDK_KEY_Escape, kAlt, std::nullopt},
      {"F10 is the menu's", GDK_KEY_F10, kNone, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FullScreenKeyFor(row.keyval, row.state), row.key);
  }
}

// A level between two steps moves to the nearest step in the chosen direction, so 1.2 goes in to
// 1.25 and out to 1.1. At a limit it stays put, and from outside the range it moves to the limit:
// 5.0 out gives 3.0, and 0.1 in gives 0.3.
TEST(NextZoomLevel, StepsBetweenThirtyAndThreeHundredPercent) {
  const struct {
    double from;
    bool in;
    double to;
  } rows[] = {
      {1.0, true, 1.1}, {1.0, false, 0.9}, {3.0, true, 3.0},   {0.3, false, 0.3},
      {1.2, true, 1.25}, {1.2, false, 1.1}, {5.0, false, 3.0}, {0.1, true, 0.3},
  };
  for (const auto& row : rows) {
    EXPECT_DOUBLE_EQ(NextZoomLevel(row.from, row.in), row.to) << row.from << (row.in ? " in" : " out");
  }
}

}  // namespace
}  // namespace kivo
