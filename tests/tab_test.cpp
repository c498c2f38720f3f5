// Tab and Shift+Tab through a page on the real engine, as a keyboard user moves: into the page
// at its first or last link, through its links, and out again to the window's controls.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/x_keys.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;
using test::XKey;

class TabTest : public test::EngineFixture {
 protected:
  // The id of the page's element that has the keyboard, once it is `id`.
  testing::AssertionResult PageFocusOn(Form1& w, const std::string& id) {
    std::string now;
    const bool reached = RunUntil(
        [&] {
          now = Evaluate(w, "document.activeElement ? document.activeElement.id : ''").value_or("");
          return w.WebBrowser1->widget().has_focus() && now == id;
        },
        kLoadTimeout);
    if (reached) return testing::AssertionSuccess();
    Gtk::Widget* focus = w.get_focus();
    return testing::AssertionFailure() << "the page's focus is on \"" << now << "\", the window's on "
                                       << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing");
  }

  testing::AssertionResult BoxFocused(Form1& w) {
    if (RunUntil([&] { return w.cboURL.get_entry()->has_focus(); })) return testing::AssertionSuccess();
    Gtk::Widget* focus = w.get_focus();
    return testing::AssertionFailure() << "the window's focus is on "
                                       << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing");
  }

  test::LoopbackServer server{{
      {"/links", "<html><body><a id='one' href='/x'>one</a> <a id='two' href='/y'>two</a> "
                 "<input id='three'></body></html>"},
      {"/other", "<html><body><a id='first' href='/x'>first</a> <a id='second' href='/y'>second</a></body></html>"},
  }};
};

TEST_F(TabTest, TabGoesIntoThePageThroughItsLinksAndOnToTheAddressBox) {
  Form1& w = OpenHome();
  Go(w, server.Url("/links"));
  ASSERT_TRUE(Loaded(w, server.Url("/links")));
  w.present();
  ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
  // From the toolbar's last button the page comes next, at its first link.
  w.Command11.grab_focus();
  XKey(GDK_KEY_Tab);
  ASSERT_TRUE(PageFocusOn(w, "one"));
  XKey(GDK_KEY_Tab);
  ASSERT_TRUE(PageFocusOn(w, "two"));
  XKey(GDK_KEY_Tab);
  ASSERT_TRUE(PageFocusOn(w, "three"));
  XKey(GDK_KEY_Tab);
  ASSERT_TRUE(BoxFocused(w));
  // And back: into the page at its last place.
  XKey(GDK_KEY_ISO_Left_Tab);
  ASSERT_TRUE(PageFocusOn(w, "three"));
  XKey(GDK_KEY_ISO_Left_Tab);
  ASSERT_TRUE(PageFocusOn(w, "two"));
}

// After Ctrl+L from inside the page, an address and Enter, the first Tab reaches the new
// page's first link, load after load.
TEST_F(TabTest, TheFirstTabAfterALoadReachesThePagesFirstLink) {
  Form1& w = OpenHome();
  const struct {
    const char* path;
    const char* first;
  } loads[] = {{"/links", "one"}, {"/other", "first"}, {"/links", "one"}, {"/other", "first"}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.path);
    ASSERT_TRUE(FocusPage(w));
    test::XKeyWith(GDK_KEY_Control_L, GDK_KEY_l);
    ASSERT_TRUE(BoxFocused(w));
    test::XType(server.Url(load.path));
    XKey(GDK_KEY_Return);
    ASSERT_TRUE(Loaded(w, server.Url(load.path)));
    ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->widget().has_focus(); }));
    XKey(GDK_KEY_Tab);
    EXPECT_TRUE(PageFocusOn(w, load.first));
  }
}

}  // namespace
}  // namespace kivo
