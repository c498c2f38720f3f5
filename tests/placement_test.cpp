/*
 * Checks where controls and windows land on the screen and how the keyboard moves between them,
 * using real windows on a real display. One half lays out four controls from a table in twips and
 * walks the focus through them. The other half checks the arithmetic that puts a window over its
 * owner's page, first as plain numbers and then with two windows on the screen. Because showing,
 * moving and activating windows finish later in the main loop, the tests poll with RunUntil before
 * they read a position or the focus.
 */
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <cstdlib>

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
  // PlacedWindow's constructor places the controls in client before it adds client to the window
  // and shows everything.
  Gtk::Layout client;
  Gtk::Button A{"A"}, B{"B"}, C{"C"}, D{"D"};
  Gtk::Frame Frame1;

  PlacedWindow() {
    // D gets no row in the table below: it belongs to Frame1 and takes its turn in the tab order
    // through it.
    Frame1.add(D);
    // Each row gives left, top, width and height in twips, then the tab index. Read by index the
    // order is C, Frame1, A, B, while from left to right it is A, B, Frame1, C.
    const ControlPlace places[] = {
        {&A, 0, 0, 600, 300, 2},
        {&B, 600, 0, 600, 300, 3},
        {&Frame1, 1200, 0, 1200, 600, 1},
        {&C, 2400, 0, 600, 300, 0},
    };
    PlaceControls(client, places);
    // The width ends where C does, 2400 + 600, and the height is that of Frame1, the tallest.
    SetSizeTwips(client, 3000, 600);
    add(client);
    show_all();
  }
};

TEST(Placement, ControlsTakeTheirPlaceAndSize) {
  PlacedWindow w;
  // GTK reports a width of 1 until a widget has been laid out, so being mapped is not enough to
  // read the allocation.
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
    // With no focus, or with the focus on something that is not a button, the cast gives null and
    // the row fails with readable text.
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
  // The rows share one window and each starts from the focus the row before it left, so their
  // order matters: C, D, A, B, C forwards, then B, A, D, C back. Shift+Tab has its own key symbol,
  // ISO_Left_Tab.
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

TEST(PlaceOver, CentredOnThePageOffTheControlsAndOnTheScreen) {
  struct Row {
    const char* name;
    ScreenArea page;
    int width, height;
    ScreenArea screen;
    std::pair<int, int> place;
  };
  const ScreenArea screen{0, 0, 1280, 800};
  // Centring gives 10 + (1260 - 420) / 2 = 430 and 110 + (680 - 160) / 2 = 370. For the page off
  // the bottom the middle would be 770, so the limit 800 - 160 = 640 holds instead. The page's top
  // outranks the screen's bottom: at 610 a window 300 high ends at 910 and still stays there.
  const Row rows[] = {
      {"centred on the page", {10, 110, 1260, 680}, 420, 160, screen, {430, 370}},
      {"as tall as the page: at its top", {10, 110, 1260, 680}, 420, 680, screen, {430, 110}},
      {"taller than the page: still off the toolbar", {10, 110, 1260, 300}, 420, 500, screen, {430, 110}},
      {"taller than the room left on the screen: off the toolbar all the same", {10, 610, 1260, 190}, 420, 300,
       screen, {430, 610}},
      {"page running off the bottom: up onto the screen", {10, 500, 1260, 700}, 420, 160, screen, {430, 640}},
      {"page running off the right: in from the edge", {1000, 110, 800, 680}, 420, 160, screen, {860, 370}},
      {"page running off the left: in from the edge", {-600, 110, 800, 680}, 420, 160, screen, {0, 370}},
      {"wider than the screen: at its left edge", {10, 110, 1260, 680}, 1400, 160, screen, {0, 370}},
      {"screen whose work area starts below a panel", {10, 20, 1260, 680}, 420, 160, {0, 30, 1280, 770},
       {430, 280}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceOver(row.page, row.width, row.height, row.screen), row.place);
  }
}

// A window with a toolbar above the part that other windows may cover.
struct OwnerWindow : Gtk::Window {
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button toolbar{"Toolbar"};
  Gtk::Frame page;

  OwnerWindow() {
    toolbar.set_size_request(-1, 80);
    page.set_size_request(600, 400);
    box.pack_start(toolbar, Gtk::PACK_SHRINK);
    box.pack_start(page);
    add(box);
    // Naming the page rather than the whole window is what keeps the toolbar out of the area to be
    // covered.
    SetCoverableArea(*this, page);
    move(200, 100);
    show_all();
  }
};

TEST(PlaceOver, AWindowBelongingToAnotherComesOverItsPageEachTimeItShows) {
  OwnerWindow owner;
  // At its place: the window manager may put it elsewhere first.
  ASSERT_TRUE(RunUntil([&] {
    // The origin is that of the window's inside, which a title bar or border pushes further right
    // and down, hence at least 200 and 100 rather than exactly.
    int x = 0, y = 0;
    if (owner.get_mapped()) owner.get_window()->get_origin(x, y);
    return x >= 200 && y >= 100 && owner.page.get_allocated_height() > 1;
  }));
  Gtk::Window window;
  Gtk::Label text("A download");
  window.add(text);
  window.set_default_size(300, 100);
  // Called once, before the first show; both passes of the loop depend on it.
  PlaceOverOwner(window, owner);
  EXPECT_EQ(window.get_transient_for(), &owner);

  for (const char* step : {"first shown", "shown again after the owner moved"}) {
    SCOPED_TRACE(step);
    window.show_all();
    ASSERT_TRUE(RunUntil([&] { return window.get_mapped(); }));
    int page_x = 0, page_y = 0, frame_x = 0, frame_y = 0, client_x = 0, client_y = 0;
    // Where the page is on the screen, and where the window's frame and its inside came.
    ASSERT_TRUE(RunUntil([&] {
      // A Gtk::Frame draws in its parent's window, so that window's origin needs the frame's
      // allocation added to give the page's own corner.
      owner.page.get_window()->get_origin(page_x, page_y);
      page_x += owner.page.get_allocation().get_x();
      page_y += owner.page.get_allocation().get_y();
      Gdk::Rectangle frame;
      window.get_window()->get_frame_extents(frame);
      frame_x = frame.get_x();
      frame_y = frame.get_y();
      window.get_window()->get_origin(client_x, client_y);
      const int page_middle = page_x + owner.page.get_allocated_width() / 2;
      const int window_middle = client_x + window.get_allocated_width() / 2;
      // The two halves are rounded down and so may differ slightly, which the 2 pixels allow for.
      return std::abs(page_middle - window_middle) <= 2 && frame_y >= page_y;
    }));
    EXPECT_GE(frame_y, page_y) << "the frame keeps off the toolbar";
    EXPECT_LE(client_y + window.get_allocated_height(), page_y + owner.page.get_allocated_height());
    // The owner moves only while the window is hidden, 120 pixels right and 60 down. A place kept
    // from the first showing would then miss the new middle by far more than 2 pixels.
    window.hide();
    ASSERT_TRUE(RunUntil([&] { return !window.get_mapped(); }));
    owner.move(320, 160);
    ASSERT_TRUE(RunUntil([&] {
      int x = 0, y = 0;
      owner.get_window()->get_origin(x, y);
      return x >= 320 && y >= 160;
    }));
  }
}

}  // namespace
}  // namespace kivo
