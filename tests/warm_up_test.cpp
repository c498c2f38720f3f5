// A browser window asks for a warm web view when the user is about to open a window.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/display.h>
#include <gdkmm/screen.h>
#include <gdkmm/seat.h>
#include <gdkmm/window.h>

#include <chrono>

#include "browser/browser_window.h"
#include "browser/program.h"
#include "support/fake_web_view.h"
#include "support/gtk_helpers.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

using test::RunUntil;

void WarpPointer(int root_x, int root_y) {
  auto display = Gdk::Display::get_default();
  display->get_default_seat()->get_pointer()->warp(display->get_default_screen(), root_x, root_y);
}

void PointAtNew(Form1& w) {
  const Gdk::Rectangle a = w.Command8.get_allocation();
  int x = 0, y = 0;
  w.Command8.get_window()->get_root_coords(a.get_x() + a.get_width() / 2, a.get_y() + a.get_height() / 2, x, y);
  WarpPointer(x, y);
}

// F10 opens the menu bar's first menu, File; again, it would close it.
void OpenFileMenu(Form1& w) {
  if (!w.File.get_submenu()->get_visible()) test::PressKey(w, GDK_KEY_F10);
}

// Tab from the status line, the control before New.
void TabToNew(Form1& w) {
  w.Text1.grab_focus();
  test::PressKey(w, GDK_KEY_Tab);
}

// Ctrl down in the page, the first key of Ctrl+N.
void PressCtrl(Form1& w) { test::PressKey(w, GDK_KEY_Control_L); }

struct Gesture {
  const char* name;
  void (*act)(Form1&);
};

constexpr Gesture kGestures[] = {
    {"PointerEntersNew", &PointAtNew},
    {"FileMenuOpens", &OpenFileMenu},
    {"FocusComesToNew", &TabToNew},
    {"CtrlGoesDown", &PressCtrl},
};

class WarmUpTest : public testing::TestWithParam<Gesture> {
 protected:
  ~WarmUpTest() override {
    // Let closed windows go before the program does.
    test::RunFor(20);
  }

  test::TempFolder folder;
  test::FakeWebViews views;
  test::ScriptedPrompter prompter;
  int warm_requests = 0;
  Program program{
      ProgramSetup{[this] { return views.Make(); }, prompter, folder / "Favorites", {}, [this](int, int) { ++warm_requests; }}};
};

TEST_P(WarmUpTest, AsksForAWarmViewOnce) {
  // The window opens with the pointer over its page, away from the toolbar: opening a window
  // is no sign that another is wanted.
  auto root = Gdk::Screen::get_default()->get_root_window();
  WarpPointer(root->get_width() - 1, root->get_height() - 1);
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(RunUntil([&] { return (w.get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) != 0; }));
  // The window's keys go to the page, which has the focus from the start but takes keys only
  // once it shows.
  ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->area().get_mapped(); }));
  EXPECT_EQ(warm_requests, 0) << "before the gesture";

  // The window may still be settling at its maximised place: the gesture is made again until
  // it reaches the window, and once it has, the window asks once.
  auto next_try = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] {
    if (std::chrono::steady_clock::now() >= next_try) {
      GetParam().act(w);
      next_try += std::chrono::milliseconds(250);
    }
    return warm_requests > 0;
  }));
  EXPECT_EQ(warm_requests, 1);
  w.menu_bar_.deactivate();
}

INSTANTIATE_TEST_SUITE_P(Gestures, WarmUpTest, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<Gesture>& info) { return info.param.name; });

}  // namespace
}  // namespace kivo
