// Reading pages by keyboard on the real engine, as a blind or keyboard user does.
#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace kivo {
namespace {

using test::RunUntil;

class ReadingTest : public test::EngineFixture {
 protected:
  static bool CaretBrowsing(Form1& w) {
    return webkit_settings_get_enable_caret_browsing(webkit_web_view_get_settings(EngineView(w)));
  }

  test::LoopbackServer server{{{"/plain", "<html><head><title>Plain</title></head><body><p>No links here.</p></body></html>"}}};
};

TEST_F(ReadingTest, F7TurnsTheTextCursorInThePageOnAndOff) {
  Form1& w = OpenHome();
  ASSERT_TRUE(FocusPage(w));
  ASSERT_FALSE(CaretBrowsing(w));
  for (bool on : {true, false}) {
    test::PressKey(w, GDK_KEY_F7);
    EXPECT_TRUE(RunUntil([&] { return CaretBrowsing(w) == on; })) << "after F7 it is " << (on ? "off" : "on");
  }
}

// The page comes first in the window's tab order: Tab out of it goes on to the address box,
// each time.
TEST_F(ReadingTest, TabOutOfAPageAlwaysReachesTheAddressBox) {
  Form1& w = OpenHome();
  Go(w, server.Url("/plain"));
  ASSERT_TRUE(Loaded(w, server.Url("/plain")));
  for (int time = 1; time <= 5; ++time) {
    SCOPED_TRACE(time);
    ASSERT_TRUE(FocusPage(w));
    test::PressKey(w, GDK_KEY_Tab);
    ASSERT_TRUE(RunUntil([&] { return !w.WebBrowser1->widget().has_focus(); })) << "the focus stayed in the page";
    Gtk::Widget* focus = w.get_focus();
    EXPECT_EQ(focus, w.cboURL.get_entry()) << (focus ? G_OBJECT_TYPE_NAME(focus->gobj()) : "nothing");
  }
}

// The status bar among an accessible object's descendants, as a screen reader's command to read
// the status bar finds it; null when there is none.
AtkObject* StatusBarIn(AtkObject* object) {
  if (atk_object_get_role(object) == ATK_ROLE_STATUSBAR) return object;
  AtkObject* found = nullptr;
  for (int i = 0; i < atk_object_get_n_accessible_children(object) && !found; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (!child) continue;
    found = StatusBarIn(child);
    g_object_unref(child);  // the window's objects hold their children
  }
  return found;
}

TEST_F(ReadingTest, TheWindowsStatusBarReadsWhyALoadFailed) {
  Form1& w = OpenHome();
  const std::string address = test::RefusingUrl();
  Go(w, address);
  const std::string status = "Cannot open " + address + ": the server refused the connection";
  ASSERT_TRUE(Shows(w, address, status));
  AtkObject* bar = StatusBarIn(gtk_widget_get_accessible(GTK_WIDGET(w.gobj())));
  ASSERT_NE(bar, nullptr) << "no status bar in the window";
  ASSERT_TRUE(ATK_IS_TEXT(bar));
  g_autofree char* text = atk_text_get_text(ATK_TEXT(bar), 0, -1);
  EXPECT_EQ(std::string(text), status);
}

}  // namespace
}  // namespace kivo
