/*
 * Drives the browser windows through their buttons, menu items, keys and view signals, and checks
 * what reaches the fake web view behind each window and what the window then shows. The fixture
 * supplies the program, the fake views and the prompter that records message boxes. A typical test
 * opens its windows, empties the view logs, fires one command and compares the whole request log,
 * so the clearing has to come after the setup and right before the command. Effects that arrive
 * only once the main loop runs, such as mapping, closing and status line text, are awaited with
 * RunUntil before they are checked.
 */
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/accellabel.h>

#include <functional>
#include <optional>
#include <string>

#include "browser/settings.h"
#include "colours/colour_dialog.h"
#include "favourites/favourites_dialog.h"
#include "support/program_fixture.h"
#include "support/x_keys.h"

namespace kivo {
namespace {

using test::ProgramTest;
using test::RunUntil;

using CommandsTest = ProgramTest;

// The commands are fired in a second window while the primary one stays open, so a request sent to
// the wrong window's view shows up in the primary's log.
TEST_F(CommandsTest, EverySourceMakesItsRequestOfItsOwnWebView) {
  Form1& primary = OpenPrimary();
  Form1& w = program.OpenBrowserWindow();
  ASSERT_TRUE(RunUntil([&] { return w.get_mapped(); }));
  // Two spaces in front and one behind: the Go and Enter rows expect them back unchanged, so
  // trimming the text on the way to the view fails the test.
  w.SetAddressText("  typed address ");
  // With both flags set the view has somewhere to go in either direction;
  // BackAndForwardRefusedLeaveNoTrace covers the refusals.
  ViewOf(w).can_go_back = ViewOf(w).can_go_forward = true;

  struct Row {
    const char* source;
    std::function<void()> fire;
    // The single log entry expected, with the argument in parentheses where the request takes one.
    const char* request;
  };
  const Row rows[] = {
      {"Command1 Back", [&] { w.Command1.clicked(); }, "GoBack"},
      {"Command2 Forward", [&] { w.Command2.clicked(); }, "GoForward"},
      {"Command3 Stop", [&] { w.Command3.clicked(); }, "Stop"},
      {"Command4 Home", [&] { w.Command4.clicked(); }, "GoHome"},
      {"Command5 Search", [&] { w.Command5.clicked(); }, "Navigate(https://duckduckgo.com/)"},
      {"Command6 Refresh", [&] { w.Command6.clicked(); }, "Refresh"},
      {"Command9 Go", [&] { w.Command9.clicked(); }, "Navigate(  typed address )"},
      {"Command10 homepage", [&] { w.Command10.clicked(); }, "Navigate(kivo:home)"},
      {"menu Back", [&] { w.Back.activate(); }, "GoBack"},
      {"menu Forward", [&] { w.Forward.activate(); }, "GoForward"},
      {"menu Stop", [&] { w.Stop.activate(); }, "Stop"},
      {"menu Refresh", [&] { w.Refresh.activate(); }, "Refresh"},
      {"menu Home", [&] { w.Home.activate(); }, "GoHome"},
      {"Enter in cboURL", [&] { w.cboURL_KeyDown(13, 0); }, "Navigate(  typed address )"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    // The whole log is compared below, so the entries of the row before must be gone first.
    views.ClearLogs();
    row.fire();
    // Comparing with a list of one also fails when a command reaches the view twice.
    EXPECT_EQ(Requests(w), std::vector<std::string>{row.request});
    EXPECT_TRUE(Requests(primary).empty()) << "the primary window's view is left alone";
    // ClearLogs leaves this record alone: its one entry dates from the opening of the primary
    // window, and a second would mean that a row navigated it again.
    EXPECT_EQ(ViewOf(primary).navigated_while_mapped.size(), 1u) << "the primary window is left alone";
  }
  // Two rows have navigated to the typed address by now, through Go and through Enter, and neither
  // entered it in the drop-down list.
  EXPECT_EQ(w.cboURL.get_model()->children().size(), 0u) << "nothing is added to the list";
}

// An empty box is no reason to hold the request back: the view is still asked, with an empty
// address.
TEST_F(CommandsTest, GoAndEnterPassAnEmptyText) {
  Form1& w = OpenPrimary();
  w.SetAddressText("");
  views.ClearLogs();
  w.Command9.clicked();
  // The second argument is 7 here and 0 in the table of the test above; Enter navigates with
  // either.
  w.cboURL_KeyDown(13, 7);
  EXPECT_EQ(Requests(w), (std::vector<std::string>{"Navigate()", "Navigate()"}));
}

// Keys are sent to the window as events, which also covers the path from the key press to the
// handler that a direct call of cboURL_KeyDown skips.
TEST_F(CommandsTest, RealKeysInTheAddressBox) {
  Form1& w = OpenPrimary();
  w.cboURL.get_entry()->grab_focus();
  struct Row {
    const char* name;
    unsigned keyval;
    Gdk::ModifierType modifiers;
    // False expects an empty request log, not merely a different request.
    bool navigates;
  };
  const Row rows[] = {
      {"Enter", GDK_KEY_Return, Gdk::ModifierType(0), true},
      {"Shift+Enter", GDK_KEY_Return, Gdk::SHIFT_MASK, true},
      {"Ctrl+Enter", GDK_KEY_Return, Gdk::CONTROL_MASK, true},
      {"Alt+Enter", GDK_KEY_Return, Gdk::MOD1_MASK, true},
      {"keypad Enter", GDK_KEY_KP_Enter, Gdk::ModifierType(0), true},
      {"letter", GDK_KEY_a, Gdk::ModifierType(0), false},
      {"Tab", GDK_KEY_Tab, Gdk::ModifierType(0), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An earlier key may have moved the keyboard elsewhere, so each row puts it back into the box.
    w.cboURL.get_entry()->grab_focus();
    w.SetAddressText("example.org");
    w.cboURL.get_entry()->set_position(-1);
    views.ClearLogs();
    test::PressKey(w, row.keyval, row.modifiers);
    test::RunPastIdle();  // a load the key sets going may wait for an idle moment
    EXPECT_EQ(Requests(w), row.navigates ? std::vector<std::string>{"Navigate(example.org)"}
                                       : std::vector<std::string>{});
  }
  // The key goes on to the box: the letter was typed.
  w.cboURL.get_entry()->grab_focus();
  w.SetAddressText("exampl");
  // The cursor goes behind the last letter: "exampl" and the typed "e" then make "example", where
  // a cursor at the front would give "eexampl".
  w.cboURL.get_entry()->set_position(-1);
  test::PressKey(w, GDK_KEY_e);
  EXPECT_EQ(w.AddressText(), "example");
}

// Neither can_go_back nor can_go_forward is set here, so the view refuses all four requests.
TEST_F(CommandsTest, BackAndForwardRefusedLeaveNoTrace) {
  Form1& w = OpenPrimary();
  w.Text1.set_text("status");
  w.SetAddressText("address");
  views.ClearLogs();
  w.Command1.clicked();
  w.Command2.clicked();
  w.Back.activate();
  w.Forward.activate();
  // Each was asked of the view, each refusal came to nothing.
  EXPECT_EQ(Requests(w), (std::vector<std::string>{"GoBack", "GoForward", "GoBack", "GoForward"}));
  EXPECT_TRUE(prompter.asked.empty());
  // The status line takes its text as the window draws, so a late message would show only after a
  // frame; without this wait the checks below could pass too early.
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "status");
  EXPECT_EQ(w.AddressText(), "address");
}

TEST_F(CommandsTest, DialogsAreSingleAndDoNotBlock) {
  Form1& w = OpenPrimary();
  w.Command7.clicked();
  Form2* colours = program.ColourDialog();
  ASSERT_NE(colours, nullptr);
  // A second click has to come back to the dialog already open, so the pointer stays the same.
  w.Command7.clicked();
  EXPECT_EQ(program.ColourDialog(), colours);
  EXPECT_TRUE(colours->get_visible());
  EXPECT_FALSE(colours->get_modal());
  // Without a parent window the dialog is not tied to its opener; QuitClosesOnlyItsWindow relies
  // on it staying open when that window goes.
  EXPECT_EQ(colours->get_transient_for(), nullptr);

  w.Command11.clicked();
  Form3* favourites = program.FavouritesDialog();
  ASSERT_NE(favourites, nullptr);
  // Asked for from another browser window, the dialog is still the same one: there is one for the
  // program, not one for each window.
  program.OpenBrowserWindow().Command11.clicked();
  EXPECT_EQ(program.FavouritesDialog(), favourites);
  EXPECT_EQ(favourites->get_title(), "Favorites");
  EXPECT_EQ(favourites->get_transient_for(), nullptr);

  // The window stays usable while both are open.
  views.ClearLogs();
  w.Command3.clicked();
  EXPECT_EQ(Requests(w), std::vector<std::string>{"Stop"});

  colours->close();
  // The program forgets the dialog only once the close has gone through the main loop. The click
  // that follows must then make a new one instead of finding a stale pointer.
  EXPECT_TRUE(RunUntil([&] { return program.ColourDialog() == nullptr; }));
  w.Command7.clicked();
  EXPECT_NE(program.ColourDialog(), nullptr);
}

TEST_F(CommandsTest, StatusChangeWritesTheAddressBoxThenTheStatusLine) {
  Form1& w = OpenPrimary();
  test::FakeWebView& view = ViewOf(w);
  view.location = "http://now.example/";
  std::vector<std::string> order;
  sigc::connection address = w.cboURL.get_entry()->signal_changed().connect([&] { order.push_back("address"); });
  sigc::connection status = w.Text1.signal_changed().connect([&] { order.push_back("status"); });
  w.SetAddressText("half-typed");
  // Setting the text above has already recorded a change, which must not count as the first one.
  order.clear();
  view.StatusTextChange.emit("Opening page");
  // Text put in by SetAddressText does not count as the user's typing, so the page's address
  // replaces it; the next test shows that typed text stays.
  EXPECT_EQ(w.AddressText(), "http://now.example/");
  // The status line takes its words as the window draws.
  EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text() == "Opening page"; }));
  // Replacing an entry's text may emit changed more than once, so only the first and the last
  // record are held to the order.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.front(), "address");
  EXPECT_EQ(order.back(), "status");

  view.StatusTextChange.emit("");
  EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text().empty(); }));
  // Progress beyond its maximum is held at the maximum: 150 of 100 shows as 100.
  view.ProgressChange.emit(150, 100);
  EXPECT_TRUE(RunUntil([&] { return w.ProgressBar1.Value() == 100.0f; }));
  EXPECT_EQ(w.ProgressBar1.Max(), 100.0f);
  // Both handlers write to the local vector, while the window lives on after this function; left
  // connected, a later change would write to a vector that no longer exists.
  address.disconnect();
  status.disconnect();
}

// While the user edits the address box, the page's news leaves it alone, until the user gives
// it back (Escape, the keyboard elsewhere) or starts a load, whose page takes it over.
TEST_F(CommandsTest, StatusChangesLeaveTheAddressTheUserEditsAlone) {
  Form1& w = OpenPrimary();
  Form1& other = program.OpenBrowserWindow();
  ASSERT_TRUE(RunUntil([&] { return other.get_mapped(); }));
  test::FakeWebView& view = ViewOf(w);
  struct Row {
    const char* name;
    std::function<void()> then;
    // Whether the next status change may write the page's address over the typed "x".
    bool page_takes_the_box;
    // What the action itself asks of the view, before the page sends any further news.
    std::vector<std::string> requests;
  };
  const Row rows[] = {
      {"nothing more", [] {}, false, {}},
      {"another window in front", [&] {
         // A window that loses the front keeps its own focus widget, so the edit is not over and
         // the box keeps its text.
         other.present();
         RunUntil([&] { return other.is_active(); });
       }, false, {}},
      {"Escape", [&] { test::PressKey(w, GDK_KEY_Escape); }, true, {}},
      {"Escape while the page loads", [&] {
         // While a load runs, one Escape both stops it and gives the box back; in the row above,
         // with no load, nothing is asked of the view.
         view.loading = true;
         test::PressKey(w, GDK_KEY_Escape);
       }, true, {"Stop"}},
      {"Enter", [&] { test::PressKey(w, GDK_KEY_Return); }, true, {"Navigate(x)"}},
      {"Go", [&] { w.Command9.clicked(); }, true, {"Navigate(x)"}},
      {"menu Home", [&] { w.Home.activate(); }, true, {"GoHome"}},
      {"Alt+Left with an earlier page", [&] {
         // This is what sets the row apart from the next one: a refused GoBack starts no load, so
         // there the typed text stays.
         view.can_go_back = true;
         test::PressKey(w, GDK_KEY_Left, Gdk::MOD1_MASK);
       }, true, {"GoBack"}},
      {"Alt+Left with no earlier page", [&] { test::PressKey(w, GDK_KEY_Left, Gdk::MOD1_MASK); }, false,
       {"GoBack"}},
      {"the keyboard to the page", [&] { w.WebBrowser1->widget().grab_focus(); }, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Earlier rows set these flags, and one left on would change what Escape or Alt+Left does
    // here.
    view.loading = view.can_go_back = false;
    w.present();
    ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
    // Rows that keep the edit leave "x" in the box; moving the keyboard to the page ends that
    // edit, so the news below can fill the box again.
    w.WebBrowser1->widget().grab_focus();
    view.location = "http://page.example/";
    view.StatusTextChange.emit("Done");
    w.cboURL.get_entry()->grab_focus();
    // The page moves on before the user types: the box follows, still to be typed over.
    view.location = "http://page.example/?first";
    // The address is taken from the view at each status change, even one with an empty text.
    view.StatusTextChange.emit("");
    ASSERT_EQ(w.AddressText(), "http://page.example/?first");
    // The whole address is still selected, so the letter replaces it and leaves "x" rather than
    // adding to the end.
    test::PressKey(w, GDK_KEY_x);
    ASSERT_EQ(w.AddressText(), "x");
    // The page changes its own address, a link comes under the pointer.
    view.location = "http://page.example/?moved";
    view.StatusTextChange.emit("");
    view.StatusTextChange.emit("http://page.example/link");
    EXPECT_EQ(w.AddressText(), "x");
    // Only the address box is held back; the status line goes on following the page.
    EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text() == "http://page.example/link"; }));
    views.ClearLogs();
    row.then();
    EXPECT_EQ(Requests(w), row.requests);
    view.location = "http://page.example/next";
    view.StatusTextChange.emit("Done");
    EXPECT_EQ(w.AddressText(), row.page_takes_the_box ? "http://page.example/next" : "x");
  }
}

// The text of the tooltip GTK shows, while it shows one.
std::optional<std::string> ShownTooltip() {
  // GTK shows tooltips in a top-level window of a private type, which can be told only by its type
  // name. That window may stay in the list while hidden, hence the check that it is mapped.
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (G_OBJECT_TYPE_NAME(window->gobj()) != std::string("GtkTooltipWindow") || !window->get_mapped()) continue;
    if (auto* label = test::FindIn<Gtk::Label>(*window)) return label->get_text();
  }
  // No value means that no tooltip is on screen, which differs from one with an empty text.
  return std::nullopt;
}

TEST_F(CommandsTest, AStatusTooLongForTheStatusLineIsItsTooltipWhole) {
  Form1& w = OpenPrimary();
  test::FakeWebView& view = ViewOf(w);
  ASSERT_TRUE(RunUntil([&] { return w.get_mapped(); }));
  const std::string long_text =
      "Cannot open http://a-host-whose-name-runs-on.example/and/a/path/that/runs/on/too: the server could not be found";
  // Each status with the tooltip wanted for it, empty for none. The short texts follow a long one
  // so that a stale tooltip would show, and the last row brings a long one back.
  const std::pair<std::string, std::string> rows[] = {
      {long_text, long_text},
      {"Done", ""},
      {"Opening page http://short.example/...", ""},
      {"", ""},
      {long_text + " again", long_text + " again"},
  };
  // The pointer rests on the status line, as a user's does to read what is cut off.
  test::XPointerTo(w.Text1, 5, 5);
  for (const auto& [status, tooltip] : rows) {
    SCOPED_TRACE(status);
    view.StatusTextChange.emit(status);
    // The text has to be in the status line before the tooltip is asked for, as the answer depends
    // on what the line holds.
    EXPECT_TRUE(RunUntil([&] { return w.Text1.get_text() == status; }));
    // GTK asks again at once while a tooltip shows, as it does when the pointer moves.
    gtk_tooltip_trigger_tooltip_query(gdk_display_get_default());
    const std::optional<std::string> wanted = tooltip.empty() ? std::nullopt : std::optional(tooltip);
    EXPECT_TRUE(RunUntil([&] { return ShownTooltip() == wanted; })) << ShownTooltip().value_or("no tooltip");
  }
}

TEST_F(CommandsTest, NewWindowTakesTheOpenersColoursAfterItsLoad) {
  Form1& primary = OpenPrimary();
  primary.SetBackColor(ColourElement::Form, 0x0000C000);
  for (ColourElement e : kColourElements) {
    // Every element but the form gets a colour of its own choosing here, so the comparison below
    // does not pass on defaults alone.
    if (e != ColourElement::Form) primary.SetBackColor(e, 0x00FF8080);
  }
  primary.SetBackColor(ColourElement::Command3, kButtonFace);
  primary.Command8.clicked();
  ASSERT_EQ(program.OpenBrowserWindows(), 2u);
  // The view made last belongs to the window just opened, and its top-level widget is that Form1;
  // the cast holds only while no other view is made in between.
  Form1& second = *static_cast<Form1*>(views.made.back()->widget().get_toplevel());
  ASSERT_EQ(views.made.back()->navigated_while_mapped.size(), 1u) << "its own Load opened the homepage";
  for (ColourElement e : kColourElements) EXPECT_EQ(second.BackColor(e), primary.BackColor(e));
  // Colours are handed on, the address text is not: the new window starts with the default one.
  EXPECT_EQ(second.AddressText(), kDefaultAddressText);

  // From a window itself opened by New.
  second.New.activate();
  Form1& third = *static_cast<Form1*>(views.made.back()->widget().get_toplevel());
  // The second window passes on what it was given itself, so the colours survive a chain of
  // openings.
  EXPECT_EQ(third.BackColor(ColourElement::Form), 0x0000C000u);
  EXPECT_EQ(third.BackColor(ColourElement::Command3), kButtonFace);

  // Later changes to the primary window do not reach them.
  primary.SetBackColor(ColourElement::Command1, 0x000000FF);
  // Still the colour set before the window was opened: each window holds a copy of its own, not a
  // link to the primary's.
  EXPECT_EQ(second.BackColor(ColourElement::Command1), 0x00FF8080u);
  EXPECT_EQ(program.Primary(), &primary);
}

TEST_F(CommandsTest, AboutShowsItsSevenLines) {
  Form1& w = OpenPrimary();
  w.About.activate();
  // The checks below index the first message, so the test has to end here if there is none.
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text,
            "Written by the Kivo Browser team, 2026\r\nKivo Browser v1.8\r\n\r\nkivo:home\r\n"
            "kivo-browser@example.org\r\nICQ : 000000000\r\nAIM : KivoBrowser");
  EXPECT_EQ(prompter.asked[0].title, "");
  EXPECT_EQ(prompter.asked[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(prompter.asked[0].icon, MessageIcon::None);
}

TEST_F(CommandsTest, QuitClosesOnlyItsWindow) {
  Form1& primary = OpenPrimary();
  primary.Command7.clicked();
  Form1& second = program.OpenBrowserWindow();
  primary.Quit.activate();
  ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 1; }));
  // The second window is not promoted: once the primary one has closed, the program has no primary
  // window, though a browser window is still open.
  EXPECT_EQ(program.Primary(), nullptr);
  EXPECT_TRUE(second.get_visible());
  ASSERT_NE(program.ColourDialog(), nullptr);

  // The colour dialog, left open, now has nothing to recolour and does not fail.
  const Colour before = second.BackColor(ColourElement::Command1);
  program.ColourDialog()->Command9.clicked();
  EXPECT_EQ(second.BackColor(ColourElement::Command1), before);

  second.close();
  EXPECT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 0; }));
}

TEST_F(CommandsTest, TheMenusShowTheirShortcutsAndTheKeysWorkWhereTheFocusIs) {
  Form1& primary = OpenPrimary();
  Form1& w = program.OpenBrowserWindow();
  // The page has to be mapped as well as the window, because rows below give it the keyboard.
  ASSERT_TRUE(RunUntil([&] { return w.get_mapped() && w.WebBrowser1->widget().get_mapped(); }));

  // What each item shows beside its caption.
  const std::pair<Gtk::MenuItem*, const char*> shown[] = {
      {&w.New, "Ctrl+N"}, {&w.About, ""},        {&w.Quit, "Ctrl+W"}, {&w.Back, "Alt+Left"},
      {&w.Forward, "Alt+Right"}, {&w.Stop, "Escape"}, {&w.Refresh, "F5"}, {&w.Home, ""},
  };
  for (const auto& [item, shortcut] : shown) {
    SCOPED_TRACE(item->get_label());
    guint key = 0;
    GdkModifierType modifiers{};
    // The key stays 0 for an item without a shortcut, which the next line turns into an empty
    // text.
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(item->get_child()->gobj()), &key, &modifiers);
    const std::string text = key ? gtk_accelerator_get_label(key, modifiers) : "";
    EXPECT_EQ(text, shortcut);
  }

  enum class Focus { Toolbar, Page, AddressBox };
  struct Row {
    const char* name;
    Focus focus;
    unsigned key;
    Gdk::ModifierType modifiers;
    std::vector<std::string> requests;  // of the window's own view
    std::size_t windows;                // browser windows open afterwards
  };
  const Gdk::ModifierType none{}, ctrl = Gdk::CONTROL_MASK, alt = Gdk::MOD1_MASK;
  const Row rows[] = {
      {"F5 on a button", Focus::Toolbar, GDK_KEY_F5, none, {"Refresh"}, 2},
      {"Alt+Left on a button", Focus::Toolbar, GDK_KEY_Left, alt, {"GoBack"}, 2},
      {"Alt+Right on a button", Focus::Toolbar, GDK_KEY_Right, alt, {"GoForward"}, 2},
      {"Escape on a button", Focus::Toolbar, GDK_KEY_Escape, none, {"Stop"}, 2},
      {"F5 in the address box", Focus::AddressBox, GDK_KEY_F5, none, {"Refresh"}, 2},
      {"Escape in the address box is the box's", Focus::AddressBox, GDK_KEY_Escape, none, {}, 2},
      {"F5 in the page, once: the page's own", Focus::Page, GDK_KEY_F5, none, {"Refresh"}, 2},
      {"Alt+Left in the page, once: the page's own", Focus::Page, GDK_KEY_Left, alt, {"GoBack"}, 2},
      {"Ctrl+N in the page", Focus::Page, GDK_KEY_n, ctrl, {}, 3},
      {"Ctrl+N on a button", Focus::Toolbar, GDK_KEY_n, ctrl, {}, 3},
      {"Ctrl+N with Caps Lock", Focus::AddressBox, GDK_KEY_N, ctrl, {}, 3},
      {"N alone types", Focus::AddressBox, GDK_KEY_n, none, {}, 2},
  };
  // The rows with the focus in the page expect one request, not two: a key the page handles must
  // not be carried out by the window as well.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Windows the last row opened close first.
    for (Form1* other : program.BrowserWindows()) {
      if (other != &primary && other != &w) other->close();
    }
    // Closing finishes in the main loop, so the count has to be back at two before the row can
    // count its own windows.
    ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 2; }));
    w.present();
    ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
    switch (row.focus) {
      case Focus::Toolbar: w.Command4.grab_focus(); break;
      case Focus::Page: w.WebBrowser1->widget().grab_focus(); break;
      case Focus::AddressBox: w.cboURL.get_entry()->grab_focus(); break;
    }
    views.ClearLogs();
    test::PressKey(w, row.key, row.modifiers);
    EXPECT_EQ(Requests(w), row.requests);
    EXPECT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == row.windows; }));
  }

  // Ctrl+W is Quit: it closes this window only, from wherever the focus is.
  w.present();
  ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
  w.WebBrowser1->widget().grab_focus();
  // Counted afresh, so that the check does not depend on how many windows the last row left open.
  const std::size_t before = program.OpenBrowserWindows();
  test::PressKey(w, GDK_KEY_w, Gdk::CONTROL_MASK);
  ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == before - 1; }));
  EXPECT_EQ(program.Primary(), &primary);
}

}  // namespace
}  // namespace kivo
