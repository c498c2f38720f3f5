/*
 * Checks the browser window against its own tables, kControls and kMenu, and against literal lists
 * of texts, names and tooltips. The window tests open a real GTK window around a fake web view,
 * which logs the calls made to it and keeps the sizes it was given. Maximising, restoring and
 * drawing happen later than the call that asks for them, so RunUntil turns the main loop until a
 * condition holds before the result is read. The tables are in twips and GTK's allocations in
 * pixels, hence ToPixels in the comparisons.
 */
#include <gtest/gtest.h>

#include <giomm/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/settings.h"
#include "platform/placement.h"
#include "platform/twips.h"
#include "support/gtk_helpers.h"
#include "support/program_fixture.h"

namespace kivo {
namespace {

using test::ProgramTest;
using test::RunUntil;

using BrowserWindowTest = ProgramTest;

// Goes through kControls in table order for places and sizes, then sorted by tab index against the
// focus chain of the client area. A left of 10560 twips, for instance, must come out as 10560 / 15
// = 704 pixels.
TEST_F(BrowserWindowTest, ControlsSitAtTheirPlacesInTheirTabOrder) {
  Form1& w = OpenPrimary();
  std::vector<const Form1::Control*> by_tab;
  for (const Form1::Control& control : Form1::kControls) {
    SCOPED_TRACE(control.name);
    // Collected ahead of the continue statements below, so that the page area and the controls
    // without a picture still count in the tab order.
    by_tab.push_back(&control);
    Gtk::Widget& widget = control.widget(w);
    const Gdk::Rectangle a = widget.get_allocation();
    EXPECT_EQ(a.get_x(), ToPixels(control.left));
    EXPECT_EQ(a.get_y(), ToPixels(control.top));
    if (&widget == &w.WebBrowser1->area()) continue;  // sized by the window, see below
    EXPECT_EQ(a.get_width(), ToPixels(control.width));
    EXPECT_EQ(a.get_height(), ToPixels(control.height));
    if (!control.picture) continue;
    // A picture button shows its caption whole under its picture.
    auto& button = static_cast<Gtk::Button&>(widget);
    EXPECT_EQ(button.get_label(), control.caption);
    Gtk::Widget* image = button.get_image();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->get_visible());
    // An image that began above the button's top edge would be cut off there.
    EXPECT_GE(image->get_allocation().get_y(), a.get_y());
  }
  // Stable, so rows that share a tab index would keep their table order.
  std::stable_sort(by_tab.begin(), by_tab.end(), [](auto* x, auto* y) { return x->tab_index < y->tab_index; });
  const std::vector<Gtk::Widget*> chain = TabOrder(w.client_);
  // Stops the test when the lengths differ, since the loop below uses one index for both lists.
  ASSERT_EQ(chain.size(), by_tab.size());
  for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i], &by_tab[i]->widget(w)) << by_tab[i]->name;
  EXPECT_EQ(by_tab.front()->name, std::string("WebBrowser1"));
  EXPECT_EQ(by_tab.back()->name, std::string("Command11"));
}

// The toolbar's last row lies under the address box: a key typed there redraws the box, and
// draws no other control again.
TEST_F(BrowserWindowTest, TypingInTheAddressBoxDrawsNoOtherControl) {
  Form1& w = OpenPrimary();
  // Settled at its size: a window the desktop maximises now is drawn whole.
  ASSERT_TRUE(RunUntil([&] { return w.is_maximized(); }));
  w.cboURL.get_entry()->grab_focus();
  w.SetAddressText("example.org");
  // The key goes in at the cursor, so the cursor is put after the last character: x then gives
  // example.orgx.
  w.cboURL.get_entry()->set_position(-1);
  // Lets the draws caused by the focus and the new text finish before the watching starts; they
  // would otherwise be counted against the key.
  test::RunPastFrame(w);
  int box_draws = 0;
  std::vector<std::string> drawn;
  // Connected ahead of the default handler and returning false, so the control still draws as
  // usual. Returning true would end the signal there and leave the control blank.
  std::vector<sigc::connection> watches{w.cboURL.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) { return ++box_draws, false; }, false)};
  for (const Form1::Control& control : Form1::kControls) {
    Gtk::Widget& widget = control.widget(w);
    // The box is expected to draw and has its own counter; the page area is left out of the check.
    if (&widget == &w.cboURL || &widget == &w.WebBrowser1->area()) continue;
    watches.push_back(widget.signal_draw().connect(
        [&drawn, name = control.name](const Cairo::RefPtr<Cairo::Context>&) { return drawn.push_back(name), false; },
        false));
  }
  test::PressKey(w, GDK_KEY_x, Gdk::ModifierType(0));
  EXPECT_EQ(w.AddressText(), "example.orgx");
  // An empty list proves something only once the box itself has been drawn. The further frame then
  // gives other controls time to show up in the list.
  EXPECT_TRUE(RunUntil([&] { return box_draws > 0; }));
  test::RunPastFrame(w);
  EXPECT_EQ(drawn, std::vector<std::string>{});
  // The handlers write to locals of this test through references, so they must be gone before the
  // test returns: a later draw of the window would reach variables that no longer exist.
  for (sigc::connection& watch : watches) watch.disconnect();
}

TEST_F(BrowserWindowTest, OpensWithItsCaptionTextsAndFocus) {
  Form1& w = OpenPrimary();
  EXPECT_EQ(w.get_title(), "Kivo Browser V1.8");
  EXPECT_EQ(w.cboURL.get_entry()->get_text(), kDefaultAddressText);
  EXPECT_EQ(w.Text1.get_text(), "");
  EXPECT_FALSE(w.Text1.get_editable());
  EXPECT_EQ(w.cboURL.get_model()->children().size(), 0u);
  // Compared with widget(), which takes the keyboard, and not with area(), which the tests use for
  // the page's place in the layout.
  EXPECT_EQ(w.get_focus(), &w.WebBrowser1->widget());
  EXPECT_EQ(w.ProgressBar1.Max(), 100.0f);
  EXPECT_EQ(w.ProgressBar1.Value(), 0.0f);
  EXPECT_TRUE(w.get_resizable());
  EXPECT_FALSE(w.get_skip_taskbar_hint());
  // The window manager carries out the maximising and reports it in an event, so the state is
  // waited for, not read once.
  EXPECT_TRUE(RunUntil([&] { return (w.get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) != 0; }));
  for (ColourElement e : kColourElements) {
    // The two text fields start with the window background and the other elements, the form
    // included, with the button face.
    const bool text_field = e == ColourElement::cboURL || e == ColourElement::Text1;
    EXPECT_EQ(w.BackColor(e), text_field ? kWindowBackground : kButtonFace);
  }
  // Menu titles and items, with no access keys.
  std::vector<std::string> captions;
  for (Gtk::MenuItem* item : {&w.File, &w.New, &w.About, &w.Quit, &w.Navigate, &w.Back, &w.Forward,
                              &w.Stop, &w.Refresh, &w.Home}) {
    captions.push_back(item->get_label());
    EXPECT_FALSE(item->get_use_underline());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"File", "New", "About", "Quit", "Navigate", "Back",
                                                "Forward", "Stop", "Refresh", "Home"}));
}

// Builds the window by hand instead of through OpenPrimary, because the handlers must be in place
// before it is shown. The tooltip handlers write to the same log as the fake view, which puts
// tooltips and navigation into one sequence that can be compared in order.
TEST_F(BrowserWindowTest, LoadSetsTooltipsInOrderThenOpensTheHomepageBeforeShowing) {
  Form1 w(program, views.Make());
  std::vector<std::string>& log = *views.logs.back();
  // Drops what the constructor caused, so that the log holds just what showing the window does.
  log.clear();
  const std::pair<Gtk::Widget*, const char*> expected[] = {
      {&w.Command1, "Go Back"},
      {&w.Command2, "Go Forward"},
      {&w.Command3, "Stop loading page"},
      {&w.Command6, "Refresh the page"},
      {&w.Command4, "Go to your homepage"},
      {&w.Command5, "Find something on the web"},
      {&w.Command7, "Change the colours"},
      {&w.Command8, "Open a New Window"},
      {&w.Command9, "Go to web address"},
      {&w.Command10, "Go to Kivo Browser's Homepage"},
      {&w.Command11, "Add/Goto/Delete a Favorite Site"},
      {&w.cboURL, "Type in the site address here"},
  };
  for (const auto& [widget, text] : expected) {
    // The capture is written widget = widget because C++17 does not let a lambda capture a
    // structured binding by its plain name.
    widget->property_tooltip_text().signal_changed().connect(
        [&log, widget = widget] { log.push_back("tooltip " + widget->get_tooltip_text()); });
  }
  w.show();
  ASSERT_TRUE(RunUntil([&] { return w.get_mapped(); }));
  std::vector<std::string> wanted;
  for (const auto& [widget, text] : expected) wanted.push_back(std::string("tooltip ") + text);
  wanted.push_back("Navigate(kivo:home)");
  std::vector<std::string> seen;
  for (const std::string& entry : log) {
    // Other calls to the view may fall in between; the order is checked for tooltips and
    // navigations alone.
    if (entry.rfind("tooltip", 0) == 0 || entry.rfind("Navigate", 0) == 0) seen.push_back(entry);
  }
  EXPECT_EQ(seen, wanted);
  ASSERT_EQ(views.made.back()->navigated_while_mapped.size(), 1u);
  // The view noted at the moment of the call whether it was on screen: false means that the
  // homepage was asked for before the window appeared.
  EXPECT_FALSE(views.made.back()->navigated_while_mapped[0]);
  for (Gtk::Widget* quiet : {static_cast<Gtk::Widget*>(&w.Text1), static_cast<Gtk::Widget*>(&w.ProgressBar1),
                             &w.WebBrowser1->area()}) {
    EXPECT_EQ(quiet->get_tooltip_text(), "");
  }
}

TEST_F(BrowserWindowTest, EveryCommandHasAnAccessibleName) {
  Form1& w = OpenPrimary();
  const std::pair<Gtk::Widget*, const char*> expected[] = {
      {&w.Command1, "Back"},      {&w.Command2, "Forward"},  {&w.Command3, "Stop"},
      {&w.Command4, "Home"},      {&w.Command5, "Search"},   {&w.Command6, "Refresh"},
      {&w.Command7, "Color"},     {&w.Command8, "New"},      {&w.Command9, "Go"},
      {&w.Command10, "bolto"},    {&w.Command11, "Favorites"}, {w.cboURL.get_entry(), "Address"},
      {&w.Text1, "Status"}, {&w.ProgressBar1, "Page loading progress"},
      {&w.File, "File"},
      {&w.New, "New"},            {&w.About, "About"},       {&w.Quit, "Quit"},
      {&w.Navigate, "Navigate"},  {&w.Back, "Back"},         {&w.Forward, "Forward"},
      {&w.Stop, "Stop"},          {&w.Refresh, "Refresh"},   {&w.Home, "Home"},
  };
  // Reads the names through ATK's C interface, the same one a screen reader is served from, so a
  // name GTK derives from a label counts as much as one set by hand.
  for (const auto& [widget, name] : expected) {
    SCOPED_TRACE(name);
    AtkObject* accessible = gtk_widget_get_accessible(widget->gobj());
    ASSERT_NE(accessible, nullptr);
    EXPECT_STREQ(atk_object_get_name(accessible), name);
  }
  // The address box's field, which has the keyboard, is read by its own name, once: nothing
  // above it up to the window bears a name a reader would say with it.
  AtkObject* field = gtk_widget_get_accessible(GTK_WIDGET(w.cboURL.get_entry()->gobj()));
  EXPECT_EQ(atk_object_get_parent(field), gtk_widget_get_accessible(GTK_WIDGET(w.cboURL.gobj())));
  // Starts at the box around the field and stops short of the window, whose own name is not
  // checked here.
  for (AtkObject* up = atk_object_get_parent(field); up && up != w.get_accessible()->gobj();
       up = atk_object_get_parent(up)) {
    const char* name = atk_object_get_name(up);
    EXPECT_TRUE(name == nullptr || *name == '\0') << atk_role_get_name(atk_object_get_role(up)) << " " << name;
  }
}

TEST_F(BrowserWindowTest, TheHomepageListsEveryShortcutTheMenusShow) {
  const Glib::RefPtr<const Glib::Bytes> page =
      Gio::Resource::lookup_data_global("/org/kivo/browser/pages/home.html");
  gsize size = 0;
  // The length comes from get_size() and not from size: the order in which the two arguments are
  // evaluated is not fixed, so size might still be 0 when it was read.
  const std::string text(static_cast<const char*>(page->get_data(size)), page->get_size());
  int shortcuts = 0;
  for (const Form1::MenuEntry& entry : Form1::kMenu) {
    if (!entry.key) continue;
    ++shortcuts;
    // GTK writes the label as the menu shows it, such as Ctrl+N for the N key with Control, and
    // the page must hold that very text between kbd tags.
    const std::string label = gtk_accelerator_get_label(entry.key, static_cast<GdkModifierType>(entry.modifiers));
    SCOPED_TRACE(label);
    EXPECT_NE(text.find("<kbd>" + label + "</kbd>"), std::string::npos);
  }
  // Without a fixed count the loop would also pass if the table lost its keys and nothing was
  // looked up.
  EXPECT_EQ(shortcuts, 6);
  // The window's own keys, which no menu item has.
  EXPECT_NE(text.find("<kbd>F11</kbd>"), std::string::npos);
  EXPECT_NE(text.find("<b>Home</b> opens a blank page"), std::string::npos);
}

// Follows the page through maximising, restoring, minimising and a tiny window. The rule is client
// width less 200 twips and client height less 950; the raw sizes keep the rule's result, negative
// ones too, while Width() and Height() give what can be shown.
TEST_F(BrowserWindowTest, WebViewFollowsTheClientArea) {
  Form1& w = OpenPrimary();
  test::FakeWebView& view = ViewOf(w);
  // Compares the raw sizes in twips and then the area's width in pixels. At a client width of 6690
  // the view gets 6490 twips, which rounds to 433 pixels.
  auto fitted = [&] {
    return view.RawWidth() == static_cast<float>(w.ScaleWidth() - 200) &&
           view.RawHeight() == static_cast<float>(w.ScaleHeight() - 950) &&
           w.WebBrowser1->area().get_allocated_width() == ToPixels(view.Width());
  };
  ASSERT_TRUE(RunUntil([&] { return (w.get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) && fitted(); }))
      << view.RawWidth() << "x" << view.RawHeight() << " in " << w.ScaleWidth() << "x" << w.ScaleHeight()
      << " allocated " << w.WebBrowser1->area().get_allocated_width();
  const Gdk::Rectangle web = w.WebBrowser1->area().get_allocation();
  // The right margin is 80 twips, which rounds to 5 pixels. In a client area 446 pixels wide the
  // page therefore ends at 441.
  EXPECT_EQ(web.get_x() + web.get_width(), w.client_.get_allocated_width() - ToPixels(80));
  // The page area ends at the client area's bottom edge, so the page's bottom rows and
  // scrollbar stay on screen.
  EXPECT_EQ(web.get_y() + web.get_height(), w.client_.get_allocated_height());

  // Restored to the stored size: the rule holds and nothing else moves.
  w.unmaximize();
  // 6690 twips are 446 pixels. Waiting for the width alone could catch the window before the view
  // has followed, so both are awaited.
  ASSERT_TRUE(RunUntil([&] { return w.client_.get_allocated_width() == ToPixels(6690) && fitted(); }));
  EXPECT_EQ(w.ScaleHeight(), 6450);
  // Left at 704 pixels although the client area is now 446 wide: controls past the right edge are
  // cut off, not moved.
  EXPECT_EQ(w.Command9.get_allocation().get_x(), ToPixels(10560));
  // The rule gives the view 6450 - 950 = 5500 twips, but the area starts at 1200 and is cut at the
  // bottom edge, which leaves 5250 twips or 350 pixels.
  EXPECT_EQ(w.WebBrowser1->area().get_allocation().get_height(), ToPixels(6450 - 1200));

  // Minimised: width 0, then height 0.
  view.log->clear();
  w.iconify();
  ASSERT_TRUE(RunUntil([&] { return view.RawWidth() == 0 && view.RawHeight() == 0; }));
  // Guards the end() - 2 below, which would run off the front of a shorter log.
  ASSERT_GE(view.log->size(), 2u);
  EXPECT_EQ(std::vector<std::string>(view.log->end() - 2, view.log->end()),
            (std::vector<std::string>{"Width(0)", "Height(0)"}));
  w.deiconify();
  w.present();
  ASSERT_TRUE(RunUntil(fitted));

  // Smaller than the margins: the rule's negative sizes are passed on and show as nothing.
  w.resize(100, 40);
  // A client height of 600 twips, for example, makes the raw height 600 - 950 = -350, while
  // Height() stays at 0.
  ASSERT_TRUE(RunUntil([&] { return w.ScaleHeight() < 950 && fitted(); }));
  EXPECT_LT(view.RawHeight(), 0);
  EXPECT_EQ(view.Height(), 0);
  // Nothing made the window grow back on its own.
  test::RunFor(200);
  // Checked again after the main loop has run for a while, since a size request by a child would
  // take effect only then.
  EXPECT_LT(w.ScaleHeight(), 950);
}

}  // namespace
}  // namespace kivo
