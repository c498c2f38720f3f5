// The program as its entry point runs it: the splash, the real engine, the primary window
// with the built-in home page, and the end once the last window closes.
#include <gtest/gtest.h>
#include <glibmm/main.h>

#include <string>

#include "app/start.h"
#include "browser/browser_window.h"
#include "browser/program.h"

namespace kivo {
namespace {

TEST(Start, OpensThePrimaryWindowWithTheHomePageAndReturnsOnceItCloses) {
  char name[] = "kivo-browser";
  char* argv[] = {name, nullptr};
  int opened = 0;
  bool shown_as_primary = false;
  std::string loaded;
  sigc::connection deadline;
  const int status = RunKivoBrowser(1, argv, [&](Program& program, Form1& primary) {
    ++opened;
    shown_as_primary = program.Primary() == &primary && primary.get_visible();
    // Closed as the user closes it, once the home page is up, or after a deadline.
    auto close = [&primary] { Glib::signal_idle().connect_once([&primary] { primary.close(); }); };
    primary.WebBrowser1->StatusTextChange.connect([&primary, &loaded, close](const std::string& text) {
      if (text != "Done" || !loaded.empty()) return;
      loaded = primary.WebBrowser1->LocationURL();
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
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace kivo
