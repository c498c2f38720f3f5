// The page's own keys and buttons, sent as real events to a window whose web view records
// what it is asked to do.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace kivo {
namespace {

using test::PressKey;
using test::RunUntil;

// Delivers one hand-built event synchronously: gtk_main_do_event runs the handlers before Send
// returns, so a test can check the outcome on its next line. Send takes ownership of the event and
// frees it. The widget must already be realized, because its GdkWindow decides where the event
// goes.
void Send(GdkEvent* event, Gtk::Widget& widget) {
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
  // without it the widget's window would lose a reference with each send.
  event->any.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  event->any.send_event = TRUE;
  // A new event carries no device, and GTK asks for one while handling pointer events, so the
  // seat's pointer is filled in.
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void PressButton(Gtk::Widget& widget, guint button) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.button = button;
  event->button.x = event->button.y = 20;
  event->button.time = GDK_CURRENT_TIME;
  Send(event, widget);
}

// delta_y counts only with GDK_SCROLL_SMOOTH, where a positive value scrolls down.
void CtrlScroll(Gtk::Widget& widget, GdkScrollDirection direction, double delta_y = 0) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.direction = direction;
  event->scroll.delta_y = delta_y;
  event->scroll.state = GDK_CONTROL_MASK;
  event->scroll.x = event->scroll.y = 20;
  event->scroll.time = GDK_CURRENT_TIME;
  Send(event, widget);
}

// A key pressed in the page and the requests it makes of the web view.
struct KeyRow {
  const char* name;
  guint keyval;
  Gdk::ModifierType modifiers;
  std::vector<std::string> requests;
};

class PageInputTest : public test::ProgramTest {
 protected:
  void ExpectRequests(Form1& w, const std::vector<KeyRow>& rows) {
    for (const KeyRow& row : rows) {
      SCOPED_TRACE(row.name);
      views.ClearLogs();
      PressKey(w, row.keyval, row.modifiers);
      EXPECT_EQ(Requests(w), row.requests);
    }
  }

  // Waits until the page has the focus, so that a test's keys start there, then clears the logs so
  // that requests made while the window opened are not counted.
  Form1& Window() {
    Form1& w = OpenPrimary();
    w.present();
    EXPECT_TRUE(RunUntil([&] { return w.WebBrowser1->widget().has_focus(); }));
    views.ClearLogs();
    return w;
  }
};

TEST_F(PageInputTest, KeysInThePageReachTheirCommands) {
  Form1& w = Window();
  test::FakeWebView& view = ViewOf(w);
  view.can_go_back = view.can_go_forward = true;
  view.loading = true;
  ExpectRequests(w, {
      {"F5", GDK_KEY_F5, Gdk::ModifierType(0), {"Refresh"}},
      {"Ctrl+R", GDK_KEY_r, Gdk::CONTROL_MASK, {"Refresh"}},
      {"Alt+Left", GDK_KEY_Left, Gdk::MOD1_MASK, {"GoBack"}},
      {"Alt+Right", GDK_KEY_Right, Gdk::MOD1_MASK, {"GoForward"}},
      {"Escape while loading", GDK_KEY_Escape, Gdk::ModifierType(0), {"Stop"}},
      {"Ctrl+F", GDK_KEY_f, Gdk::CONTROL_MASK, {"Find"}},
      {"F3", GDK_KEY_F3, Gdk::ModifierType(0), {"FindNext"}},
      {"Shift+F3", GDK_KEY_F3, Gdk::SHIFT_MASK, {"FindPrevious"}},
      {"Ctrl+G", GDK_KEY_g, Gdk::CONTROL_MASK, {"FindNext"}},
      {"Ctrl+Shift+G", GDK_KEY_G, Gdk::CONTROL_MASK | Gdk::SHIFT_MASK, {"FindPrevious"}},
      {"Ctrl+plus", GDK_KEY_plus, Gdk::CONTROL_MASK | Gdk::SHIFT_MASK, {"Zoom(1.1)"}},
      {"Ctrl+equals", GDK_KEY_equal, Gdk::CONTROL_MASK, {"Zoom(1.25)"}},
      {"Ctrl+minus", GDK_KEY_minus, Gdk::CONTROL_MASK, {"Zoom(1.1)"}},
      {"Ctrl+0", GDK_KEY_0, Gdk::CONTROL_MASK, {"Zoom(1)"}},
      {"Ctrl+P", GDK_KEY_p, Gdk::CONTROL_MASK, {"Print"}},
      {"a letter is the page's", GDK_KEY_a, Gdk::ModifierType(0), {}},
  });
}

TEST_F(PageInputTest, WhatThePageTakesOrCannotUseIsLeftAlone) {
  Form1& w = Window();
  test::FakeWebView& view = ViewOf(w);
  // A text field in the page takes F5 and Ctrl+F for itself.
  view.page_keys = {GDK_KEY_F5, GDK_KEY_f};
  PressKey(w, GDK_KEY_F5);
  PressKey(w, GDK_KEY_f, Gdk::CONTROL_MASK);
  // Escape with nothing loading, Back and Forward with nowhere to go: nothing, silently.
  PressKey(w, GDK_KEY_Escape);
  PressKey(w, GDK_KEY_Left, Gdk::MOD1_MASK);
  PressButton(w.WebBrowser1->widget(), 9);
  // GoBack comes from Alt+Left and GoForward from button 9: the view is asked even when it has
  // nowhere to go. The two keys the page took and the idle Escape add no request.
  EXPECT_EQ(Requests(w), (std::vector<std::string>{"GoBack", "GoForward"}));
  EXPECT_TRUE(prompter.asked.empty());
}

// A page whose process has ended or hangs takes no key: its keys' commands run all the same.
TEST_F(PageInputTest, KeysInAPageThatDoesNotAnswerStillRunTheirCommands) {
  Form1& w = Window();
  test::FakeWebView& view = ViewOf(w);
  view.page_answers = false;
  ExpectRequests(w, {
      {"F5", GDK_KEY_F5, Gdk::ModifierType(0), {"Refresh"}},
      {"Ctrl+R", GDK_KEY_r, Gdk::CONTROL_MASK, {"Refresh"}},
      {"Ctrl+F", GDK_KEY_f, Gdk::CONTROL_MASK, {"Find"}},
      {"a letter", GDK_KEY_a, Gdk::ModifierType(0), {}},
  });
}

TEST_F(PageInputTest, MouseButtonsAndCtrlWheelOverThePage) {
  Form1& w = Window();
  test::FakeWebView& view = ViewOf(w);
  view.can_go_back = view.can_go_forward = true;
  PressButton(w.WebBrowser1->widget(), 8);
  PressButton(w.WebBrowser1->widget(), 9);
  PressButton(w.WebBrowser1->widget(), 1);  // the page's own click
  CtrlScroll(w.WebBrowser1->widget(), GDK_SCROLL_UP);
  // A smooth delta of 1.0 is one full step down. After the wheel's step up to 1.1, the two events
  // give 1 and then 0.9.
  CtrlScroll(w.WebBrowser1->widget(), GDK_SCROLL_SMOOTH, 1.0);
  CtrlScroll(w.WebBrowser1->widget(), GDK_SCROLL_SMOOTH, 1.0);
  EXPECT_EQ(Requests(w), (std::vector<std::string>{"GoBack", "GoForward", "Zoom(1.1)", "Zoom(1)", "Zoom(0.9)"}));
}

TEST_F(PageInputTest, AddressBoxKeysFromAnywhereInTheWindow) {
  Form1& w = Window();
  // The box must hold text, since get_selection_bounds returns false for an empty selection. Here
  // a full selection runs from 0 to 19.
  w.SetAddressText("http://example.org/");
  const struct {
    const char* name;
    guint keyval;
    Gdk::ModifierType modifiers;
    Gtk::Widget* focus_first;
  } rows[] = {
      {"Ctrl+L from the page", GDK_KEY_l, Gdk::CONTROL_MASK, &w.WebBrowser1->widget()},
      {"Alt+D from a button", GDK_KEY_d, Gdk::MOD1_MASK, &w.Command1},
      {"F6 from the page", GDK_KEY_F6, Gdk::ModifierType(0), &w.WebBrowser1->widget()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Moves the focus out of the box again, so that each row's own key has to bring it back.
    row.focus_first->grab_focus();
    PressKey(w, row.keyval, row.modifiers);
    Gtk::Entry& entry = *w.cboURL.get_entry();
    EXPECT_TRUE(entry.has_focus());
    int start = 0, end = 0;
    EXPECT_TRUE(entry.get_selection_bounds(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(entry.get_text_length()));
  }
  EXPECT_TRUE(Requests(w).empty());
}

}  // namespace
}  // namespace kivo
