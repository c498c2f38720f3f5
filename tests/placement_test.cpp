#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>

#include "platform/placement.h"
#include "platform/twips.h"
#include "support/gtk_helpers.h"

namespace kivo {
namespace {

using test::PressKey;
using test::RunUntil;

// Four controls whose tab order differs from the order they sit in from left to right, one of
// them a frame whose button takes the focus.
struct PlacedWindow : Gtk::Window {
  Gtk::Layout client;
  Gtk::Button A{"A"}, B{"B"}, C{"C"}, D{"D"};
  Gtk::Frame Frame1;

  PlacedWindow() {
    Frame1.add(D);
    const ControlPlace places[] = {
        {&A, 0, 0, 600, 300, 2},
        {&B, 600, 0, 600, 300, 3},
        {&Frame1, 1200, 0, 1200, 600, 1},
        {&C, 2400, 0, 600, 300, 0},
    };
    PlaceControls(client, places);
    SetSizeTwips(client, 3000, 600);
    add(client);
    show_all();
  }
};

TEST(Placement, ControlsTakeTheirPlaceAndSize) {
  PlacedWindow w;
  ASSERT_TRUE(RunUntil([&] { return w.get_mapped() && w.Frame1.get_allocated_width() > 1; }));
  const Gdk::Rectangle frame = w.Frame1.get_allocation();
  EXPECT_EQ(frame.get_x(), ToPixels(1200));
  EXPECT_EQ(frame.get_y(), 0);
  EXPECT_EQ(frame.get_width(), ToPixels(1200));
  EXPECT_EQ(frame.get_height(), ToPixels(600));
  EXPECT_EQ(TabOrder(w.client), (std::vector<Gtk::Widget*>{&w.C, &w.Frame1, &w.A, &w.B}));
}

TEST(Placement, TabAndShiftTabFollowTheTabOrderAndWrapAround) {
  PlacedWindow w;
  // A control that has the focus only counts as focused once its window is active.
  w.present();
  ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
  // The caption of the focused button.
  auto focused = [&w]() -> std::string {
    auto* button = dynamic_cast<Gtk::Button*>(w.get_focus());
    return button ? button->get_label() : "no button";
  };
  EXPECT_EQ(focused(), "C") << "the window opens with the focus at tab index 0";
  struct Row {
    const char* step;
    unsigned key;
    Gdk::ModifierType modifiers;
    const char* focused;
  };
  const Gdk::ModifierType none{}, shift = Gdk::SHIFT_MASK;
  const Row rows[] = {
      {"Tab goes into the frame", GDK_KEY_Tab, none, "D"},
      {"Tab leaves the frame", GDK_KEY_Tab, none, "A"},
      {"Tab", GDK_KEY_Tab, none, "B"},
      {"Tab after the last wraps to the first", GDK_KEY_Tab, none, "C"},
      {"Shift+Tab before the first wraps to the last", GDK_KEY_ISO_Left_Tab, shift, "B"},
      {"Shift+Tab", GDK_KEY_ISO_Left_Tab, shift, "A"},
      {"Shift+Tab goes back into the frame", GDK_KEY_ISO_Left_Tab, shift, "D"},
      {"Shift+Tab leaves the frame", GDK_KEY_ISO_Left_Tab, shift, "C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    PressKey(w, row.key, row.modifiers);
    EXPECT_EQ(focused(), row.focused);
  }
}

}  // namespace
}  // namespace kivo
