// The engine's warm view: the next window's view takes its web process over, and one that no
// window takes is let go with its process.
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/screen_reader.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

std::set<pid_t> WebProcesses() { return test::DescendantsNamed("WebKitWebProces"); }

using WarmViewTest = test::EngineFixture;

TEST_F(WarmViewTest, TheNextWindowTakesOverTheOneProcessWarmingStarted) {
  // Earlier tests' processes may take a few seconds to end.
  ASSERT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
  engine.Warm();
  engine.Warm();  // while a view is warm already
  ASSERT_TRUE(RunUntil([] { return !WebProcesses().empty(); }, kLoadTimeout));
  const std::set<pid_t> warm = WebProcesses();
  EXPECT_EQ(warm.size(), 1u);

  Form1& w = OpenHome();
  EXPECT_EQ(WebProcesses(), warm) << "the window's view started a process of its own";

  // A window opened with nothing warm gets a process of its own, not the first window's.
  Form1& next = program.OpenBrowserWindow();
  ASSERT_TRUE(Loaded(next, "kivo:home"));
  EXPECT_EQ(WebProcesses().size(), 2u);
  EXPECT_TRUE(WebProcesses().count(*warm.begin())) << "the first window lost its process";
  next.close();
  w.close();
}

TEST_F(WarmViewTest, AWarmViewNoWindowTakesIsLetGoWithItsProcess) {
  ASSERT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
  WebEngine short_lived(prompter, {.warm_view_lifetime = std::chrono::milliseconds(500)});
  short_lived.Warm();
  ASSERT_TRUE(RunUntil([] { return !WebProcesses().empty(); }, kLoadTimeout));
  EXPECT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout)) << "a process is kept warm";
}

// The pointer back on New, or the File menu opened again, means a window is still wanted.
TEST_F(WarmViewTest, AskedAgainAWarmViewWaitsItsWholeLifetimeAgain) {
  constexpr std::chrono::milliseconds kLifetime(1000);
  WebEngine short_lived(prompter, {.warm_view_lifetime = kLifetime});
  short_lived.Warm(400, 300);
  ASSERT_NE(WarmViewWindow(), nullptr);
  // GLib runs timeouts that are due in the order they were started: this one runs after the
  // first lifetime would have ended, and before the second ends.
  std::optional<bool> kept_past_the_first;
  sigc::connection first_lifetime = Glib::signal_timeout().connect(
      [&] {
        kept_past_the_first = WarmViewWindow() != nullptr;
        return false;
      },
      static_cast<unsigned>(kLifetime.count()));
  short_lived.Warm(400, 300);
  ASSERT_TRUE(RunUntil([&] { return kept_past_the_first.has_value(); }, kLoadTimeout));
  EXPECT_TRUE(*kept_past_the_first) << "the warm view was let go while still wanted";
  EXPECT_TRUE(RunUntil([] { return WarmViewWindow() == nullptr; }, kLoadTimeout)) << "a view is kept warm";
  first_lifetime.disconnect();
}

// A window that takes over the warm view while its page is still coming in lets that load run
// on, not starting it over, and says "Done" as it ends: what the engine told of the load before
// the window's view listened is not lost.
TEST_F(WarmViewTest, AWindowTakingOverAViewStillLoadingLetsItsLoadEnd) {
  engine.Warm(800, 600);
  GtkWidget* hidden = WarmViewWindow();
  ASSERT_NE(hidden, nullptr);
  auto* warm = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(hidden)));
  // The window opens as the page commits, in the engine's own report of it, before the load
  // has ended.
  struct Watch {
    Program& program;
    Form1* window = nullptr;
    int starts_after = 0;  // loads started once the window had the view
  } watch{program};
  const gulong handler = g_signal_connect(
      warm, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, Watch* watch) {
        if (event == WEBKIT_LOAD_COMMITTED && !watch->window) watch->window = &watch->program.OpenPrimaryWindow();
        if (event == WEBKIT_LOAD_STARTED && watch->window) ++watch->starts_after;
      }),
      &watch);
  ASSERT_TRUE(RunUntil([&] { return watch.window != nullptr; }, kLoadTimeout));
  EXPECT_TRUE(Loaded(*watch.window, "kivo:home"));
  EXPECT_EQ(watch.starts_after, 0) << "the page was loaded again";
  g_signal_handler_disconnect(warm, handler);
  watch.window->close();
}

TEST_F(WarmViewTest, AnEngineGoneBeforeItsWarmViewsTimeIsUpLeavesNothingBehind) {
  constexpr std::chrono::milliseconds kLifetime(100);
  {
    WebEngine short_lived(prompter, {.warm_view_lifetime = kLifetime});
    short_lived.Warm();
  }
  // Past the lifetime: a timeout left behind would reach the freed engine now.
  test::RunPast(kLifetime);
  EXPECT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
}

// The page has the keyboard focus as its window comes up, whether the window made its view or
// took over the warm one, painted out of sight; a control the user chose before the page came
// in keeps the focus.
struct FocusCase {
  const char* name;
  bool warm;
  bool address_box_first;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class FocusOnOpeningTest : public test::EngineFixture, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusOnOpeningTest, ThePageOrTheControlChosenFirstHasIt) {
  if (GetParam().warm) engine.Warm(800, 600);
  Form1& w = program.OpenPrimaryWindow();
  Gtk::Widget& expected = GetParam().address_box_first ? static_cast<Gtk::Widget&>(*w.cboURL.get_entry())
                                                       : w.WebBrowser1->widget();
  if (GetParam().address_box_first) {
    if (GetParam().warm) {
      ASSERT_FALSE(w.WebBrowser1->area().get_realized()) << "the page came in first";
    }
    w.cboURL.get_entry()->grab_focus();
  }
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->area().get_mapped(); }));
  w.present();
  EXPECT_TRUE(RunUntil([&] { return w.is_active() && expected.has_focus(); }));
}

INSTANTIATE_TEST_SUITE_P(Views, FocusOnOpeningTest,
                         testing::Values(FocusCase{"Made", false, false}, FocusCase{"Warm", true, false},
                                         FocusCase{"MadeAddressBoxFirst", false, true},
                                         FocusCase{"WarmAddressBoxFirst", true, true}),
                         [](const testing::TestParamInfo<FocusCase>& info) { return info.param.name; });


// A screen reader finds the page in its window as soon as the window shows it, whether the
// window made its view or took over the warm one painted out of sight: the first window at
// start, and a window opened by New after the pointer rested on New.
struct PlaceCase {
  const char* name;
  bool warm;
  bool opened_by_new;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class ScreenReaderTest : public test::EngineFixture, public testing::WithParamInterface<PlaceCase> {
 protected:
  // The focus enters the page from the address box.
  static testing::AssertionResult FocusElsewhereThenOnThePage(Form1& w) {
    w.present();
    w.cboURL.get_entry()->grab_focus();
    if (!RunUntil([&] { return w.is_active() && w.cboURL.get_entry()->has_focus(); })) {
      return testing::AssertionFailure() << "the address box did not get the focus";
    }
    return FocusPage(w);
  }

  test::LoopbackServer server{{{"/elsewhere", "<html><head><title>Elsewhere</title></head><body>elsewhere</body></html>"}}};
};

TEST_P(ScreenReaderTest, FocusOnThePageAnnouncesItsDocumentInItsWindow) {
  test::ScreenReader reader;
  Form1* w = nullptr;
  if (GetParam().opened_by_new) {
    Form1& first = OpenHome();
    // The first window's page is another one, so that each page names its own window.
    Go(first, server.Url("/elsewhere"));
    ASSERT_TRUE(Loaded(first, server.Url("/elsewhere")));
    ASSERT_TRUE(FocusElsewhereThenOnThePage(first));
    ASSERT_TRUE(reader.Announces("document web", "Elsewhere", first.get_title()));
    if (GetParam().warm) {
      const auto [width, height] = first.WebViewSizeWhenMaximised();
      engine.Warm(width, height);
    }
    first.OpenNewWindow();
    w = program.BrowserWindows().back();
  } else {
    if (GetParam().warm) engine.Warm(800, 600);
    w = &program.OpenPrimaryWindow();
  }
  ASSERT_TRUE(Loaded(*w, "kivo:home"));
  ASSERT_TRUE(RunUntil([&] { return !Title(*w).empty(); }));
  ASSERT_TRUE(FocusElsewhereThenOnThePage(*w));
  EXPECT_TRUE(reader.Announces("document web", Title(*w), w->get_title()));
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenReaderTest,
                         testing::Values(PlaceCase{"Made", false, false}, PlaceCase{"WarmFirst", true, false},
                                         PlaceCase{"MadeByNew", false, true}, PlaceCase{"WarmByNew", true, true}),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kivo
