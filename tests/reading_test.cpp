// Reading pages by keyboard on the real engine, as a blind or keyboard user does.
#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "colours/colour_dialog.h"
#include "favourites/favourites_dialog.h"
#include "support/x_keys.h"

namespace kivo {
namespace {

using test::RunUntil;

class ReadingTest : public test::EngineFixture {
 protected:
  static bool CaretBrowsing(Form1& w) {
    return webkit_settings_get_enable_caret_browsing(webkit_web_view_get_settings(EngineView(w)));
  }

  // The object of `role` among an accessible object's descendants; null when there is none.
  static AtkObject* FindRole(AtkObject* object, AtkRole role) {
    if (atk_object_get_role(object) == role) return object;
    AtkObject* found = nullptr;
    for (int i = 0; i < atk_object_get_n_accessible_children(object) && !found; ++i) {
      AtkObject* child = atk_object_ref_accessible_child(object, i);
      if (!child) continue;
      found = FindRole(child, role);
      g_object_unref(child);  // the window's objects hold their children
    }
    return found;
  }

  static AtkObject* PageObject(Form1& w) { return gtk_widget_get_accessible(GTK_WIDGET(EngineView(w))); }

  static std::string NameOf(AtkObject* object) {
    const char* name = atk_object_get_name(object);
    return name ? name : "";
  }

  test::LoopbackServer server{{
      {"/plain", "<html><head><title>Plain</title></head><body><p>No links here.</p></body></html>"},
      {"/untitled", "<html><body><p>No title.</p></body></html>"},
  }};
};

// A screen reader announces the page as the focus enters it, by its title, as a document it
// can use, placed in its window: in the first window, whose page was made before it, and in
// a new one.
TEST_F(ReadingTest, ThePageIsADocumentNamedByItsTitleInItsWindow) {
  Form1& first = OpenHome();
  Form1& second = program.OpenBrowserWindow();
  ASSERT_TRUE(Loaded(second, "kivo:home"));
  for (Form1* w : {&first, &second}) {
    Go(*w, server.Url("/plain"));
    ASSERT_TRUE(Loaded(*w, server.Url("/plain")));
    AtkObject* page = PageObject(*w);
    EXPECT_EQ(atk_object_get_role(page), ATK_ROLE_DOCUMENT_FRAME);
    EXPECT_TRUE(RunUntil([&] { return NameOf(page) == "Plain"; })) << NameOf(page);
    AtkStateSet* states = atk_object_ref_state_set(page);
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE, ATK_STATE_SHOWING}) {
      EXPECT_TRUE(atk_state_set_contains_state(states, state)) << atk_state_type_get_name(state);
    }
    g_object_unref(states);
    // Each step up from the page is its parent's child, up to the window.
    AtkObject* step = page;
    while (AtkObject* parent = atk_object_get_parent(step)) {
      ASSERT_GE(atk_object_get_index_in_parent(step), 0) << atk_role_get_name(atk_object_get_role(step));
      step = parent;
      if (step == gtk_widget_get_accessible(GTK_WIDGET(w->gobj()))) break;
    }
    EXPECT_EQ(step, gtk_widget_get_accessible(GTK_WIDGET(w->gobj())));

    ASSERT_TRUE(RunScript(*w, "document.title = 'Renamed'"));
    EXPECT_TRUE(RunUntil([&] { return NameOf(page) == "Renamed"; })) << NameOf(page);
    Go(*w, server.Url("/untitled"));
    ASSERT_TRUE(Loaded(*w, server.Url("/untitled")));
    EXPECT_EQ(NameOf(page), server.Url("/untitled"));
  }
}

// Every browser window has the one caption: a screen reader tells them apart by the pages'
// titles, which their descriptions follow.
TEST_F(ReadingTest, EachWindowIsDescribedByItsPagesTitle) {
  Form1& first = OpenHome();
  Go(first, server.Url("/plain"));
  ASSERT_TRUE(Loaded(first, server.Url("/plain")));
  Form1& second = program.OpenBrowserWindow();
  ASSERT_TRUE(Loaded(second, "kivo:home"));
  auto description = [](Form1& w) { return w.get_accessible()->get_description(); };
  EXPECT_TRUE(RunUntil([&] { return description(first) == "Plain"; })) << description(first);
  EXPECT_TRUE(RunUntil([&] { return description(second) == "Kivo Browser"; })) << description(second);
  ASSERT_TRUE(RunScript(second, "document.title = 'Renamed'"));
  EXPECT_TRUE(RunUntil([&] { return description(second) == "Renamed"; })) << description(second);
  EXPECT_EQ(description(first), "Plain");
}

TEST_F(ReadingTest, F7TurnsTheTextCursorInThePageOnAndOff) {
  Form1& w = OpenHome();
  ASSERT_TRUE(FocusPage(w));
  ASSERT_FALSE(CaretBrowsing(w));
  std::vector<std::string> notices;
  w.WebBrowser1->StatusNotice.connect([&](const std::string& text) { notices.push_back(text); });
  for (bool on : {true, false}) {
    test::PressKey(w, GDK_KEY_F7);
    EXPECT_TRUE(RunUntil([&] { return CaretBrowsing(w) == on; })) << "after F7 it is " << (on ? "off" : "on");
    // Said, and told at once to a user who cannot see the status line.
    EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text().rfind(on ? "Caret browsing on" : "Caret browsing off", 0) == 0; }))
        << w.Text1.get_text();
    EXPECT_EQ(notices.back(), w.Text1.get_text());
  }
}

// The zoom keys in the page show the level over it for a moment, as it changes size under
// them, and a screen reader hears it at once.
TEST_F(ReadingTest, ZoomShowsItsLevelOverThePageForAMomentAndIsTold) {
  Form1& w = OpenHome();
  Go(w, server.Url("/plain"));
  ASSERT_TRUE(Loaded(w, server.Url("/plain")));
  ASSERT_TRUE(FocusPage(w));
  const struct {
    unsigned key;
    const char* shown;
  } rows[] = {{GDK_KEY_minus, "Zoom 90 %"}, {GDK_KEY_0, "Zoom 100 %"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    test::XKeyWith(GDK_KEY_Control_L, row.key);
    ASSERT_TRUE(RunUntil([&] { return w.PageNotice.get_mapped() && w.PageNotice.get_text() == row.shown; }))
        << w.PageNotice.get_text();
    int x = -1, y = -1;
    EXPECT_TRUE(RunUntil([&] {
      return w.PageNotice.translate_coordinates(w.WebBrowser1->area(), 0, 0, x, y) && x >= 0 && y >= 0 &&
             x < w.WebBrowser1->area().get_allocated_width();
    })) << "not over the page: " << x << ", " << y;
    EXPECT_TRUE(w.StatusNotice.get_visible());
    EXPECT_EQ(w.StatusNotice.get_accessible()->get_name(), row.shown);
    EXPECT_TRUE(RunUntil([&] { return !w.PageNotice.get_mapped(); })) << "it stays";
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
  // A screen reader says a status bar's name, and nothing of its text.
  EXPECT_EQ(NameOf(bar), "Status: " + status);
}

// A screen reader reads the status bar only when asked: how a load ended is announced as it
// ends, unless its page came, which is announced as it takes the focus.
TEST_F(ReadingTest, AFailedLoadIsAnnouncedAndADoneOneIsNot) {
  Form1& w = OpenHome();
  AtkObject* notice = FindRole(gtk_widget_get_accessible(GTK_WIDGET(w.gobj())), ATK_ROLE_NOTIFICATION);
  ASSERT_NE(notice, nullptr) << "no notification in the window";
  std::vector<std::string> announced;
  auto showing = [](AtkObject* object, const char* state, gboolean on, std::vector<std::string>* heard) {
    if (on && g_strcmp0(state, "showing") == 0) heard->push_back(NameOf(object));
  };
  const gulong watch = g_signal_connect(notice, "state-change", G_CALLBACK(+showing), &announced);

  Go(w, server.Url("/plain"));
  ASSERT_TRUE(Loaded(w, server.Url("/plain")));
  const std::string address = test::RefusingUrl();
  Go(w, address);
  const std::string status = "Cannot open " + address + ": the server refused the connection";
  ASSERT_TRUE(Shows(w, address, status));
  // The error page's own end would be the "Done" announced wrongly: it has come once the page
  // has loaded all of itself, and what the program makes of it has had its idle moment.
  ASSERT_TRUE(PageComplete(w));
  test::RunPastIdle();
  g_signal_handler_disconnect(notice, watch);
  EXPECT_EQ(announced, std::vector<std::string>{status});
}

// The Colors and Favorites dialogs keep out of the taskbar, which some window managers take as
// a reason to leave the focus where it was: opened from the keyboard, each has the keyboard.
TEST_F(ReadingTest, ADialogOpenedFromTheKeyboardHasTheKeyboard) {
  Form1& w = OpenHome();
  const struct {
    const char* name;
    Gtk::Button& button;
    std::function<Gtk::Window*()> dialog;
  } rows[] = {
      {"Color", w.Command7, [&]() -> Gtk::Window* { return program.ColourDialog(); }},
      {"Favorites", w.Command11, [&]() -> Gtk::Window* { return program.FavouritesDialog(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    w.present();
    ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
    row.button.grab_focus();
    test::XKey(GDK_KEY_space);
    EXPECT_TRUE(RunUntil([&] { return row.dialog() && row.dialog()->is_active(); }));
    // A screen reader names it a dialog.
    EXPECT_EQ(atk_object_get_role(row.dialog()->get_accessible()->gobj()), ATK_ROLE_DIALOG);
  }
}

// GTK tells a screen reader twice that the address box has the focus, and a reader that hears
// of a selection between the two says only the text: the text is selected before. A reader
// takes a caret that moves in a field with the keyboard for the keyboard coming there, and
// says only the text too: the caret does not move.
TEST_F(ReadingTest, TheAddressBoxIsAnnouncedBeforeItsTextIsSelected) {
  Form1& w = OpenHome();
  AtkObject* field = gtk_widget_get_accessible(GTK_WIDGET(w.cboURL.get_entry()->gobj()));
  // "f" for each report of the focus, "s" for each of a selection, "c" for each caret move.
  using Heard = std::string;
  auto focused = [](AtkObject*, const char* state, gboolean on, Heard* heard) {
    if (on && g_strcmp0(state, "focused") == 0) *heard += 'f';
  };
  auto selected = [](AtkObject*, Heard* heard) { *heard += 's'; };
  auto moved = [](AtkObject*, int, Heard* heard) { *heard += 'c'; };
  const struct {
    const char* name;
    unsigned key;
    Gdk::ModifierType modifiers;
  } arrivals[] = {{"Ctrl+L", GDK_KEY_l, Gdk::CONTROL_MASK}, {"F6", GDK_KEY_F6, {}}, {"Tab from the page", GDK_KEY_Tab, {}}};
  for (const auto& arrival : arrivals) {
    SCOPED_TRACE(arrival.name);
    ASSERT_TRUE(FocusPage(w));
    w.cboURL.get_entry()->select_region(0, 0);  // from the arrival before
    Heard heard;
    const gulong focus_watch = g_signal_connect(field, "state-change", G_CALLBACK(+focused), &heard);
    const gulong selection_watch = g_signal_connect(field, "text-selection-changed", G_CALLBACK(+selected), &heard);
    const gulong caret_watch = g_signal_connect(field, "text-caret-moved", G_CALLBACK(+moved), &heard);
    test::PressKey(w, arrival.key, arrival.modifiers);
    int start = -1, end = -1;
    EXPECT_TRUE(RunUntil([&] { return w.cboURL.get_entry()->get_selection_bounds(start, end) && end == 9; }));
    test::RunPastIdle();  // a selection made again later would come from an idle moment
    g_signal_handler_disconnect(field, focus_watch);
    g_signal_handler_disconnect(field, selection_watch);
    g_signal_handler_disconnect(field, caret_watch);
    ASSERT_NE(heard.find('f'), std::string::npos) << heard;
    EXPECT_EQ(heard.find('s', heard.find('f')), std::string::npos) << heard;
    EXPECT_EQ(heard.find('c'), std::string::npos) << heard;
  }
}

}  // namespace
}  // namespace kivo
