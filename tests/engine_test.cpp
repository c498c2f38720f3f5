// The browser window on the real engine, against pages served on the loopback interface.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/seat.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/x_keys.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

class EngineTest : public test::EngineFixture {
 protected:
  void ExpectProgressInBounds(Form1& w) {
    EXPECT_GE(w.ProgressBar1.Max(), 1.0f);
    EXPECT_GE(w.ProgressBar1.Value(), 0.0f);
    EXPECT_LE(w.ProgressBar1.Value(), w.ProgressBar1.Max());
  }

  // The window at the page whose button takes it to full screen, with the focus in the page.
  testing::AssertionResult AtFullScreenPage(Form1& w) {
    Go(w, server.Url("/full"));
    if (testing::AssertionResult loaded = Loaded(w, server.Url("/full")); !loaded) return loaded;
    return FocusPage(w);
  }

  static bool InFullScreen(Form1& w) { return (w.get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0; }

  // The page alone fills the screen, saying over its top-left corner `notice`, which a screen
  // reader hears too.
  static testing::AssertionResult PageAloneSaying(Form1& w, const std::string& notice) {
    Gtk::Widget& page = w.WebBrowser1->area();
    if (!RunUntil([&] { return InFullScreen(w) && page.get_allocated_width() == w.get_allocated_width(); },
                  kLoadTimeout)) {
      return testing::AssertionFailure() << "not in full screen";
    }
    if (w.menu_bar_.get_visible() || w.cboURL.get_visible()) return testing::AssertionFailure() << "controls show";
    int x = -1, y = -1;
    if (!RunUntil([&] {
          return w.PageNotice.get_mapped() && w.PageNotice.get_text() == notice &&
                 w.PageNotice.translate_coordinates(page, 0, 0, x, y) && x >= 0 && y >= 0;
        })) {
      return testing::AssertionFailure() << "over the page at " << x << ", " << y << ": \""
                                         << w.PageNotice.get_text() << "\"" << (w.PageNotice.get_mapped() ? "" : ", hidden");
    }
    if (w.StatusNotice.get_accessible()->get_name() != notice) {
      return testing::AssertionFailure() << "a screen reader hears \"" << w.StatusNotice.get_accessible()->get_name()
                                         << "\"";
    }
    return testing::AssertionSuccess();
  }

  // No load began after a step through the history that had nowhere to go: the engine tells
  // of a load's start before the page answers a script sent after it, and what the program does
  // from an idle moment has had its turn too.
  static testing::AssertionResult NothingStarted(Form1& w) {
    if (!RunScript(w, "1")) return testing::AssertionFailure() << "the page did not answer";
    test::RunPastIdle();
    if (webkit_web_view_is_loading(EngineView(w))) return testing::AssertionFailure() << "a load began";
    return testing::AssertionSuccess();
  }

  // The window is back with its controls, and the notice gone with the full screen.
  static testing::AssertionResult BackWithItsControls(Form1& w) {
    if (!RunUntil([&] { return !InFullScreen(w) && w.menu_bar_.get_visible(); }, kLoadTimeout)) {
      return testing::AssertionFailure() << "still in full screen";
    }
    for (const Form1::Control& control : Form1::kControls) {
      if (!control.widget(w).get_visible()) return testing::AssertionFailure() << control.name << " is hidden";
    }
    if (w.PageNotice.get_mapped()) return testing::AssertionFailure() << "the notice stays: " << w.PageNotice.get_text();
    return testing::AssertionSuccess();
  }

  test::LoopbackServer server{{{"/one", "<html><body style='margin:0'><a id='l' href='/two' style='display:block;"
                                        "width:400px;height:300px'>to page two</a></body></html>"},
                               {"/two", "<html><body>page two</body></html>"},
                               {"/hop", "redirect:/two"},
                               {"/full", test::ButtonPage("document.documentElement.requestFullscreen()")}}};
};

TEST_F(EngineTest, BrowsesPagesAndFollowsTheLocation) {
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home")) << w.Text1.get_text();

  // Back with nothing behind: silent.
  w.Command1.clicked();
  EXPECT_TRUE(NothingStarted(w));
  EXPECT_EQ(w.AddressText(), "kivo:home");
  EXPECT_TRUE(prompter.asked.empty());

  // A typed address without a scheme, and Enter.
  w.cboURL.get_entry()->grab_focus();
  w.SetAddressText(server.Typed("/one"));
  w.cboURL_KeyDown(13, 0);
  ASSERT_TRUE(Loaded(w, server.Url("/one"))) << w.AddressText() << " / " << w.Text1.get_text();
  ExpectProgressInBounds(w);

  // The pointer over the link shows its address; a click follows it.
  w.present();
  ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
  int x = 0, y = 0, ox = 0, oy = 0;
  w.WebBrowser1->widget().translate_coordinates(w, 60, 60, x, y);
  w.get_window()->get_origin(ox, oy);
  auto pointer = w.get_display()->get_default_seat()->get_pointer();
  // The pointer is moved again now and then: a single warp need not reach the page as motion.
  auto next_move = std::chrono::steady_clock::now();
  int nudge = 0;
  EXPECT_TRUE(RunUntil(
      [&] {
        if (std::chrono::steady_clock::now() >= next_move) {
          pointer->warp(w.get_screen(), ox + x + (nudge++ % 2), oy + y);
          next_move += std::chrono::milliseconds(250);
        }
        return w.Text1.get_text() == server.Url("/two");
      },
      kLoadTimeout))
      << w.Text1.get_text();
  // Leaving the link, the status line says again how the load ended. The pointer goes off the
  // page for the rest.
  pointer->warp(w.get_screen(), ox + x, oy);
  EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text() == "Done"; }, kLoadTimeout)) << w.Text1.get_text();
  std::vector<std::string> statuses;
  sigc::connection watch = w.WebBrowser1->StatusTextChange.connect([&](const std::string& text) { statuses.push_back(text); });
  webkit_web_view_evaluate_javascript(EngineView(w), "document.getElementById('l').click()", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  watch.disconnect();
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Opening page " + server.Url("/two") + "..."), statuses.end());

  // Back and Forward.
  w.Command1.clicked();
  ASSERT_TRUE(Loaded(w, server.Url("/one")));
  w.Forward.activate();
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  w.Command2.clicked();  // nothing later: silent
  EXPECT_TRUE(NothingStarted(w));
  EXPECT_EQ(w.AddressText(), server.Url("/two"));

  // A redirect ends at its target.
  w.SetAddressText(server.Url("/hop"));
  w.Command9.clicked();
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  ExpectProgressInBounds(w);
}

// The browser's own navigation keys reach it before the page, which takes arrow keys itself.
TEST_F(EngineTest, AltLeftAndAltRightStepThroughTheHistoryFromThePage) {
  Form1& w = OpenHome();
  Go(w, server.Url("/one"));
  ASSERT_TRUE(Loaded(w, server.Url("/one")));
  Go(w, server.Url("/two"));
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  ASSERT_TRUE(FocusPage(w));
  test::PressKey(w, GDK_KEY_Left, Gdk::MOD1_MASK);
  ASSERT_TRUE(Loaded(w, server.Url("/one")));
  test::PressKey(w, GDK_KEY_Right, Gdk::MOD1_MASK);
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
}

TEST_F(EngineTest, SurvivesTheEndOfItsWebProcess) {
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  w.SetAddressText(server.Url("/two"));
  w.Command9.clicked();
  ASSERT_TRUE(Loaded(w, server.Url("/two")));

  webkit_web_view_terminate_web_process(EngineView(w));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("stopped working") != Glib::ustring::npos; },
                       kLoadTimeout));
  EXPECT_EQ(w.AddressText(), server.Url("/two"));
  w.Command6.clicked();  // Refresh brings the page back
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  EXPECT_TRUE(w.get_visible());
}

TEST_F(EngineTest, InFullScreenOnlyThePageShowsAndEscapeBringsTheWindowBack) {
  Form1& w = OpenHome();
  ASSERT_TRUE(AtFullScreenPage(w));
  Gtk::Widget& page = w.WebBrowser1->widget();
  const Gtk::Allocation before = page.get_allocation();
  test::ClickAt(page, 60, 60);
  ASSERT_TRUE(RunUntil([&] { return InFullScreen(w) && page.get_allocated_width() == w.get_allocated_width(); },
                       kLoadTimeout));
  EXPECT_TRUE(RunUntil([&] { return page.get_allocated_height() == w.get_allocated_height(); }))
      << page.get_allocated_height() << " of " << w.get_allocated_height();
  EXPECT_FALSE(w.menu_bar_.get_visible());
  for (const Form1::Control& control : Form1::kControls) {
    EXPECT_EQ(control.widget(w).get_visible(), &control.widget(w) == &w.WebBrowser1->area()) << control.name;
  }

  test::PressKey(w, GDK_KEY_Escape);
  ASSERT_TRUE(RunUntil([&] { return !InFullScreen(w) && page.get_allocation() == before; }, kLoadTimeout))
      << page.get_allocated_width() << " x " << page.get_allocated_height();
  EXPECT_TRUE(w.menu_bar_.get_visible());
  for (const Form1::Control& control : Form1::kControls) EXPECT_TRUE(control.widget(w).get_visible()) << control.name;
}

// One click, and a page could show an address box and toolbar of its own over the whole
// screen: the window names the site over it and says how to leave. A page that hangs once it
// has the screen cannot take the engine's way out: the window leaves for it.
TEST_F(EngineTest, APageTakingTheScreenIsNamedOverItUntilEscapeLeaves) {
  Form1& w = OpenHome();
  for (const bool hangs : {false, true}) {
    SCOPED_TRACE(hangs ? "a page that hangs" : "a page that answers");
    ASSERT_TRUE(AtFullScreenPage(w));
    test::XPointerTo(w.WebBrowser1->widget(), 60, 60);
    test::XClick();
    ASSERT_TRUE(PageAloneSaying(w, server.Typed("") + " is now full screen. Press Escape to leave."));
    if (hangs) {
      ASSERT_TRUE(HangPage(w));
    }
    test::XKey(GDK_KEY_Escape);
    EXPECT_TRUE(BackWithItsControls(w));
    // The page hears it has left.
    if (!hangs) {
      EXPECT_TRUE(RunUntil([&] { return Evaluate(w, "String(document.fullscreenElement)") == "null"; }, kLoadTimeout));
    }
  }
}

// F11 is the user's own full screen of the page, from wherever the keyboard is; F11 again or
// Escape brings the window back.
TEST_F(EngineTest, F11FillsTheScreenWithThePageAndF11OrEscapeBringsTheWindowBack) {
  Form1& w = OpenHome();
  Go(w, server.Url("/two"));
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  const struct {
    const char* from;
    unsigned leave;
  } rows[] = {{"the page", GDK_KEY_F11}, {"the address box", GDK_KEY_Escape}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.from);
    ASSERT_TRUE(FocusPage(w));
    if (row.leave == GDK_KEY_Escape) {
      w.cboURL.get_entry()->grab_focus();
      ASSERT_TRUE(RunUntil([&] { return w.cboURL.get_entry()->has_focus(); }));
    }
    test::XKey(GDK_KEY_F11);
    ASSERT_TRUE(PageAloneSaying(w, "Full screen. Press F11 or Escape to leave."));
    // The keyboard is in the page, where its keys work.
    EXPECT_TRUE(w.WebBrowser1->widget().has_focus());
    test::XKey(row.leave);
    EXPECT_TRUE(BackWithItsControls(w));
    EXPECT_EQ(w.AddressText(), server.Url("/two"));
  }
}

// The engine still has work for a page that has just left full screen; the window closing
// then must leave it nothing to trip over later.
TEST_F(EngineTest, AWindowClosedAsItsPageLeavesFullScreenTakesNothingWithIt) {
  Form1& w = OpenHome();
  ASSERT_TRUE(AtFullScreenPage(w));
  test::ClickAt(w.WebBrowser1->widget(), 60, 60);
  ASSERT_TRUE(RunUntil([&] { return InFullScreen(w); }, kLoadTimeout));
  test::PressKey(w, GDK_KEY_Escape);
  w.OpenNewWindow();
  Form1& next = *program.BrowserWindows().back();
  w.close();
  EXPECT_TRUE(Loaded(next, "kivo:home"));
  test::RunFor(500);
  EXPECT_EQ(program.OpenBrowserWindows(), 1u);
}

// Addresses no one should type, and some that people do.
std::vector<std::string> BadAddresses() {
  std::vector<std::string> addresses;
  std::mt19937 random(20261222);
  const char* schemes[] = {"", "http://", "https://", "file://", "about:", "data:", "kivo:", "javascript:",
                           "ftp://", "mailto:", "view-source:", "ws://", "x-unknown:", "::", "http:///"};
  for (int i = 0; i < 1000; ++i) {
    std::string text = schemes[i % std::size(schemes)];
    const int kind = i % 5;
    const std::size_t length = kind == 4 ? 100 * 1024 : random() % 64;
    for (std::size_t j = 0; j < length; ++j) {
      switch (kind) {
        case 0: text.push_back(static_cast<char>(random() % 32)); break;        // control characters
        case 1: text.push_back(static_cast<char>(0x80 + random() % 128)); break;  // bytes that are not UTF-8
        case 2: text.push_back(static_cast<char>(random() % 256)); break;       // anything at all
        default: text.push_back("abc/.:%?#@[]\\ "[random() % 14]); break;     // address punctuation, 14 of them
      }
    }
    addresses.push_back(text);
  }
  return addresses;
}

TEST_F(EngineTest, BadAddressesDoNotHurt) {
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  for (const std::string& address : BadAddresses()) {
    w.WebBrowser1->Navigate(address);
    test::RunPastIdle();  // what the address set going has its turn before the next
  }
  w.WebBrowser1->Stop();
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(EngineView(w)); }, kLoadTimeout));
  w.SetAddressText(server.Url("/two"));
  w.Command9.clicked();
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
}

}  // namespace
}  // namespace kivo
