// The program as its entry point runs it: the splash, the real engine, the primary window
// with the built-in home page, the splash let go, and the end once the last window closes.
#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <string>

#include "app/start.h"
#include "browser/browser_window.h"
#include "browser/program.h"

namespace kivo {
namespace {

// Whether a splash window is still there, shown or not: once closed it holds its picture for
// nothing.
bool SplashLeft() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_type_hint() == Gdk::WINDOW_TYPE_HINT_SPLASHSCREEN) return true;
  }
  return false;
}

TEST(Start, OpensThePrimaryWindowWithTheHomePageLetsTheSplashGoAndReturnsOnceItCloses) {
  char name[] = "kivo-browser";
  char* argv[] = {name, nullptr};
  int opened = 0;
  bool shown_as_primary = false;
  std::string loaded;
  bool splash_left_with_the_page = true;
  sigc::connection deadline;
  const int status = RunKivoBrowser(1, argv, [&](Program& program, Form1& primary) {
    ++opened;
    shown_as_primary = program.Primary() == &primary && primary.get_visible();
    // Closed as the user closes it, once the home page is up, or after a deadline.
    auto close = [&primary] { Glib::signal_idle().connect_once([&primary] { primary.close(); }); };
    primary.WebBrowser1->StatusTextChange.connect(
        [&primary, &loaded, &splash_left_with_the_page, close](const std::string& text) {
          if (text != "Done" || !loaded.empty()) return;
          loaded = primary.WebBrowser1->LocationURL();
          Glib::signal_idle().connect_once([&splash_left_with_the_page] { splash_left_with_the_page = SplashLeft(); });
          close();
        });
    deadline = Glib::signal_timeout().connect_seconds(
        [&loaded, close] {
          if (loaded.empty()) close();
          return false;
        },
        60);
  });
  deadline.disconnect();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(shown_as_primary);
  EXPECT_EQ(loaded, "kivo:home");
  EXPECT_FALSE(splash_left_with_the_page);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace kivo
