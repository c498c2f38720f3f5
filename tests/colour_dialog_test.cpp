/*
 * Exercises the colour dialog beside open browser windows, and checks that the browser's own
 * questions stack above it and the favourites dialog. A click on a colour button takes that
 * button's palette entry to the elements of its group in the first browser window, whichever
 * window opened the dialog. The tests read the result back through BackColor and, in one case,
 * from the screen. Colours are held as 0x00BBGGRR, whereas PixelAt returns 0xRRGGBB. The stacking
 * test asks the X11 root window for the window order, so it needs a window manager that publishes
 * it.
 */
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/pixbuf.h>

#include <algorithm>
#include <map>
#include <string>

#include <gtkmm/dialog.h>
#include <glibmm/main.h>

#include "colours/colour_dialog.h"
#include "favourites/favourites_dialog.h"
#include "platform/prompts.h"
#include "platform/placement.h"
#include "platform/twips.h"
#include "support/control_checks.h"
#include "support/program_fixture.h"

// Last: X11's names (None, Status) would clash with ours.
#include <gdk/gdkx.h>

namespace kivo {
namespace {

using test::ProgramTest;
using test::RunUntil;

class ColourDialogTest : public ProgramTest {
 protected:
  // Opens the dialog by the colour button of the given window. The program must hold the dialog as
  // soon as clicked() returns, since it is dereferenced at once. GTK gives a widget a width of 1
  // before its first layout, so waiting for more than 1 ensures that places and sizes can be read.
  Form2& Open(Form1& from) {
    from.Command7.clicked();
    Form2& dialog = *program.ColourDialog();
    EXPECT_TRUE(RunUntil([&] { return dialog.get_mapped() && dialog.client_.get_allocated_width() > 1; }));
    return dialog;
  }
};

// The colour on screen at a point of a widget, as 0xRRGGBB.
guint32 PixelAt(Gtk::Widget& widget, int x, int y) {
  auto window = widget.get_window();
  int ox = 0, oy = 0;
  window->get_origin(ox, oy);
  // A widget without a window of its own draws in its parent's, so its place in that window is
  // added to the window's origin on the screen.
  const Gdk::Rectangle a = widget.get_allocation();
  auto root = Gdk::Window::get_default_root_window();
  // Reads from the root window, which shows what is really on screen: a window lying over the
  // widget would be read instead of it.
  auto pixbuf = Gdk::Pixbuf::create(root, ox + a.get_x() + x, oy + a.get_y() + y, 1, 1);
  const guint8* p = pixbuf->get_pixels();
  // Red goes into the high byte, the reverse of Colour. The blue held as 0x00C00000 therefore
  // reads as 0x0000C0 here.
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST_F(ColourDialogTest, EveryControlAtItsPlaceWithItsWholeCaption) {
  Form2& d = Open(OpenPrimary());
  EXPECT_EQ(d.get_title(), "Colors");
  EXPECT_FALSE(d.get_resizable());
  EXPECT_TRUE(d.get_skip_taskbar_hint());
  // 2700 by 4050 twips, which is 180 by 270 pixels.
  EXPECT_EQ(ToTwips(d.client_.get_allocated_width()), 2700);
  EXPECT_EQ(ToTwips(d.client_.get_allocated_height()), 4050);
  EXPECT_EQ(d.get_focus(), &d.Command1);

  for (const Form2::Control& control : Form2::kControls) {
    SCOPED_TRACE(std::string(control.caption) + " at tab index " + std::to_string(control.tab_index));
    Gtk::Widget& widget = d.ControlWidget(control);
    test::ExpectPlacedAsInItsRow(widget, control);
    // The rows for the two frames have their caption compared here as the frame's label.
    if (auto* frame = dynamic_cast<Gtk::Frame*>(&widget)) {
      EXPECT_EQ(frame->get_label(), control.caption);
    }
  }

  std::vector<const Form2::Control*> by_tab;
  for (const Form2::Control& control : Form2::kControls) by_tab.push_back(&control);
  // Plain sort fixes no order between equals, so this comparison relies on tab indices that differ
  // from row to row.
  std::sort(by_tab.begin(), by_tab.end(), [](auto* a, auto* b) { return a->tab_index < b->tab_index; });
  const std::vector<Gtk::Widget*> chain = TabOrder(d.client_);
  ASSERT_EQ(chain.size(), by_tab.size());
  for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i], &d.ControlWidget(*by_tab[i])) << i;
}

// Clicks the colour buttons of both groups in turn and checks all elements after each click, so a
// button that paints too much fails as surely as one that paints too little.
TEST_F(ColourDialogTest, EveryColourButtonAppliesItsEntryToItsGroup) {
  Form1& primary = OpenPrimary();
  Form2& d = Open(primary);
  // The palette as the user sees it: each caption's colour, and the address box and status
  // line's colour under "Button Color".
  const std::map<std::string, std::pair<Colour, Colour>> palette = {
      {"Red", {0x000000FF, 0x000000FF}},   {"Green", {0x0000C000, 0x0000C000}},
      {"Yellow", {0x0000FFFF, 0x0000FFFF}}, {"Black", {0x00000000, 0x00000000}},
      {"White", {0x00FFFFFF, 0x00FFFFFF}}, {"Blue", {0x00C00000, 0x00C00000}},
      {"Default", {kButtonFace, kWindowBackground}}, {"ALS", {0x00FF8080, 0x00FF8080}},
  };
  // A colour that is not in the palette. Painted over all elements before each click, it shows
  // afterwards which of them the click left alone.
  constexpr Colour kUntouched = 0x00123456;
  int colour_buttons = 0;
  for (const Form2::Control& control : Form2::kControls) {
    // A negative index marks rows that are not colour buttons, such as the frames and OK.
    if (control.palette_index < 0) continue;
    ++colour_buttons;
    const bool main = control.group == ColourGroup::MainColor;
    const std::string applied = std::string(main ? "Main Color: " : "Button Color: ") + control.caption;
    SCOPED_TRACE(applied);
    for (ColourElement e : kColourElements) primary.SetBackColor(e, kUntouched);
    static_cast<Gtk::Button&>(d.ControlWidget(control)).clicked();
    // A screen reader hears it at once, as a notification comes into sight.
    EXPECT_TRUE(d.Notice.get_visible());
    EXPECT_EQ(d.Notice.get_accessible()->get_name(), applied);
    // at() throws for a caption missing from the map, so a new colour button fails the test until
    // its colours are added above.
    const auto [colour, text_field] = palette.at(control.caption);
    for (ColourElement e : kColourElements) {
      const bool is_form = e == ColourElement::Form;
      const bool is_text = e == ColourElement::cboURL || e == ColourElement::Text1;
      // A main colour reaches the form alone; a button colour reaches the rest, with the second
      // value of the pair for the two text fields. Default under Button Color gives Command4 the
      // button face and Text1 the window background, and leaves the form untouched.
      const Colour expected = main ? (is_form ? colour : kUntouched) : (is_form ? kUntouched : is_text ? text_field : colour);
      EXPECT_EQ(primary.BackColor(e), expected) << static_cast<int>(e);
    }
  }
  // Eight captions in each of two groups.
  EXPECT_EQ(colour_buttons, 16);
}

// Opens the dialog from the second window on purpose: the colours must still go to the first, and
// the second must keep its defaults.
TEST_F(ColourDialogTest, RecoloursOnlyThePrimaryWindowAndPaintsAtOnce) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  ASSERT_TRUE(RunUntil([&] { return second.get_mapped(); }));
  Form2& d = Open(second);

  d.Command14.clicked();  // Button Color: Blue
  d.Command2.clicked();   // Main Color: Green
  for (ColourElement e : kColourElements) {
    EXPECT_EQ(primary.BackColor(e), e == ColourElement::Form ? 0x0000C000u : 0x00C00000u);
    EXPECT_EQ(second.BackColor(e), (e == ColourElement::cboURL || e == ColourElement::Text1) ? kWindowBackground : kButtonFace);
  }

  // Brings the first window to the front, because PixelAt reads whatever is uppermost at that
  // point of the screen.
  primary.present();
  // A spot of button face away from picture and caption, and a spot of bare client area.
  EXPECT_TRUE(RunUntil([&] { return PixelAt(primary.Command4, 3, 3) == 0x0000C0u; }));
  // 11900 and 600 twips are 793 and 40 pixels. Green looks the same in both byte orders, as its
  // value lies in the middle byte.
  EXPECT_TRUE(RunUntil([&] { return PixelAt(primary.client_, ToPixels(11900), ToPixels(600)) == 0x00C000u; }));

  d.Command15.clicked();  // Button Color: Default
  // Default puts back the buttons and text fields, while the form keeps the green set through the
  // other group.
  EXPECT_EQ(primary.BackColor(ColourElement::Command11), kButtonFace);
  EXPECT_EQ(primary.BackColor(ColourElement::cboURL), kWindowBackground);
  EXPECT_EQ(primary.BackColor(ColourElement::Form), 0x0000C000u);
  d.Command17.clicked();
  EXPECT_TRUE(RunUntil([&] { return program.ColourDialog() == nullptr; }));
}

TEST_F(ColourDialogTest, AfterThePrimaryWindowHasClosedItsColourButtonsShowTheyCannotAct) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  ASSERT_TRUE(RunUntil([&] { return second.get_mapped(); }));
  Form2& d = Open(second);
  // Taken before the first window closes, to show later that the dialog grew to make room for the
  // message.
  const int height_before = d.client_.get_allocated_height();
  primary.Quit.activate();
  ASSERT_TRUE(RunUntil([&] { return program.Primary() == nullptr; }));

  for (const Form2::Control& control : Form2::kControls) {
    if (control.palette_index < 0) continue;
    SCOPED_TRACE(control.caption);
    EXPECT_FALSE(d.ControlWidget(control).get_sensitive());
  }
  EXPECT_TRUE(d.Command17.get_sensitive());
  // The dialog opens with its focus on Command1, which has just been switched off, so the focus
  // has to move or the keyboard would be stuck there.
  EXPECT_EQ(d.get_focus(), &d.Command17) << "the focus is on a button that still works";
  EXPECT_EQ(d.Label1.get_text(), "First browser window closed.");
  ASSERT_TRUE(RunUntil([&] { return d.Label1.get_mapped() && d.client_.get_allocated_height() > height_before; }));
  EXPECT_EQ(d.Label1.get_layout()->get_line_count(), 1) << "one line, whole";
  // 4050 twips is the dialog's usual height, so the message lies wholly below the old controls and
  // covers none of them.
  EXPECT_GE(d.Label1.get_allocation().get_y(), ToPixels(4050));

  // Opened again, it says so from the start; a window opened by New is never recoloured.
  d.Command17.clicked();
  ASSERT_TRUE(RunUntil([&] { return program.ColourDialog() == nullptr; }));
  // The first dialog is gone by now and d with it; from here on the test must use again.
  Form2& again = Open(second);
  EXPECT_FALSE(again.Command9.get_sensitive());
  EXPECT_TRUE(again.Label1.get_visible());
  // clicked() emits the signal even on a button that is switched off, so the click is still
  // delivered with no first window to paint. It must not fall back on the second.
  again.Command9.clicked();
  EXPECT_EQ(second.BackColor(ColourElement::Command1), kButtonFace);

  // Quit in the last browser window leaves the dialog open.
  second.Quit.activate();
  ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 0; }));
  EXPECT_EQ(program.ColourDialog(), &again);
  EXPECT_TRUE(again.get_visible());
}

TEST_F(ColourDialogTest, TabMovesFromRedOnThroughTheTabOrder) {
  Form2& d = Open(OpenPrimary());
  d.present();
  // Key presses go to the focus widget of the active window, so the dialog has to be active before
  // the first Tab.
  ASSERT_TRUE(RunUntil([&] { return d.is_active(); }));
  EXPECT_EQ(d.get_focus(), &d.Command1);
  const std::vector<Gtk::Widget*> order = TabOrder(d.client_);
  // From Red through every button to OK, and round to Red; the frames take no focus.
  std::vector<Gtk::Widget*> expected;
  for (Gtk::Widget* widget : order) {
    if (dynamic_cast<Gtk::Button*>(widget)) expected.push_back(widget);
  }
  // Red stands at both ends of the list: the loop starts at index 1, and its last Tab has to come
  // round to Red again.
  expected.push_back(&d.Command1);
  for (std::size_t i = 1; i < expected.size(); ++i) {
    SCOPED_TRACE("Tab " + std::to_string(i));
    test::PressKey(d, GDK_KEY_Tab);
    EXPECT_EQ(d.get_focus(), expected[i]);
  }
}

// Whether walking up from an accessible object reaches another, as a screen reader walks up.
bool ReachesUp(AtkObject* from, AtkObject* to) {
  // The object itself counts as reached. The walk ends at an object without a parent, and the
  // answer is then false.
  for (AtkObject* object = from; object; object = atk_object_get_parent(object)) {
    if (object == to) return true;
  }
  return false;
}

// The same caption occurs in both groups, so the name alone does not tell two buttons apart. The
// link to the frame's label does, and it is checked in both directions: from button to label, and
// from label back to its buttons.
TEST_F(ColourDialogTest, AScreenReaderReadsEachButtonWithItsGroup) {
  Form2& d = Open(OpenPrimary());
  AtkObject* window = d.get_accessible()->gobj();
  EXPECT_STREQ(atk_object_get_name(window), "Colors");
  for (const Form2::Control& control : Form2::kControls) {
    if (control.palette_index < 0) continue;
    const bool main = control.group == ColourGroup::MainColor;
    SCOPED_TRACE(std::string(main ? "Main Color: " : "Button Color: ") + control.caption);
    AtkObject* button = d.ControlWidget(control).get_accessible()->gobj();
    EXPECT_STREQ(atk_object_get_name(button), control.caption);
    EXPECT_TRUE(ReachesUp(button, window));
    // Labelled by its frame's caption, which is part of the frame and labels it back.
    const std::vector<AtkObject*> labels = test::RelationTargets(button, ATK_RELATION_LABELLED_BY);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(atk_object_get_name(labels[0]), main ? "Main Color" : "Button Color");
    Gtk::Frame& frame = main ? d.Frame1 : d.Frame2;
    EXPECT_EQ(atk_object_get_parent(labels[0]), frame.get_accessible()->gobj());
    const std::vector<AtkObject*> labelled = test::RelationTargets(labels[0], ATK_RELATION_LABEL_FOR);
    EXPECT_NE(std::find(labelled.begin(), labelled.end(), button), labelled.end());
    // One for each colour in the group.
    EXPECT_EQ(labelled.size(), 8u);
    // "ALS" says what it does; the colours' names do already.
    const char* description = atk_object_get_description(button);
    // Made into a std::string so that the text is compared and not the address of the literal.
    if (control.caption == std::string("ALS")) {
      ASSERT_NE(description, nullptr);
      EXPECT_NE(std::string(description).find("light blue"), std::string::npos) << description;
      EXPECT_NE(std::string(description).find(main ? "background" : "buttons"), std::string::npos) << description;
    } else {
      EXPECT_TRUE(description == nullptr || *description == '\0') << description;
    }
  }
}

// The program's windows as the window manager stacks them, lowest first.
std::vector<Gtk::Window*> Stacking() {
  GdkAtom type{};
  gint format = 0, length = 0;
  guchar* data = nullptr;
  std::vector<Gtk::Window*> order;
  if (!gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern("_NET_CLIENT_LIST_STACKING", FALSE),
                        gdk_atom_intern("WINDOW", FALSE), 0, 4096, FALSE, &type, &format, &length, &data)) {
    return order;
  }
  const auto* ids = reinterpret_cast<const unsigned long*>(data);
  // GDK gives the length in bytes and stores each 32-bit id in an unsigned long. Where that has 8
  // bytes, three windows make 24 bytes, and 24 / 8 = 3 ids.
  for (std::size_t i = 0; i < length / sizeof(unsigned long); ++i) {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      // An unrealized window has no X11 window to ask for an id, so that is tested first.
      if (window->get_realized() && gdk_x11_window_get_xid(window->get_window()->gobj()) == ids[i]) order.push_back(window);
    }
  }
  // The buffer belongs to the caller once the call has succeeded.
  g_free(data);
  return order;
}

// False also when either window is missing from the list, as one is until the window manager has
// taken it in. Callers therefore poll it. Both positions come from one reading of the list, which
// is what makes comparing them valid.
bool StacksAbove(Gtk::Window& upper, Gtk::Window& lower) {
  const std::vector<Gtk::Window*> order = Stacking();
  const auto u = std::find(order.begin(), order.end(), &upper), l = std::find(order.begin(), order.end(), &lower);
  return u != order.end() && l != order.end() && u > l;
}

// The question a browser window asks, as the user sees it: whether it came above both
// dialogs, for its own window.
struct QuestionRow {
  const char* name;
  // Shows the question for the window and waits until `answered` holds.
  std::function<void(Prompter&, Gtk::Window&, const std::function<bool()>& answered)> ask;
};

// Shows real questions over both dialogs and answers them from a timer, since a question that
// waits does not return to the test until it is answered.
TEST_F(ColourDialogTest, TheBrowsersQuestionsComeAboveTheDialogs) {
  const QuestionRow rows[] = {
      {"a certificate or another program's question, which waits",
       [](Prompter& p, Gtk::Window& window, const std::function<bool()>&) {
         p.MessageBox(&window, {"Open it anyway?", "", MessageButtons::YesNo, MessageIcon::Warning, Answer::No});
       }},
      {"leave this page, which does not wait",
       [](Prompter& p, Gtk::Window& window, const std::function<bool()>& answered) {
         p.ShowPageDialog(&window, {PageDialogKind::LeavePage, "", "", "site.example"}, [](const PageDialogAnswer&) {});
         EXPECT_TRUE(RunUntil(answered));
       }},
  };
  Form1& primary = OpenPrimary();
  Form2& colours = Open(primary);
  primary.Command11.clicked();
  Form3& favourites = *program.FavouritesDialog();
  ASSERT_TRUE(RunUntil([&] { return favourites.get_mapped(); }));
  GtkPrompter real;
  for (const QuestionRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Raises both dialogs before the question is asked, so that it has to come up past them.
    colours.present();
    favourites.present();
    bool answered = false;
    // Set before the question is asked: MessageBox runs the main loop while it waits, and the
    // timer looks for the box from inside that loop. It captures answered by reference, so it has
    // to finish within this pass of the loop.
    Glib::signal_timeout().connect(
        [&] {
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            auto* box = dynamic_cast<Gtk::Dialog*>(window);
            if (!box || !box->get_mapped()) continue;
            EXPECT_EQ(box->get_transient_for(), &primary);
            // The window manager restacks in its own time, so the order is polled for up to two
            // seconds.
            EXPECT_TRUE(RunUntil([&] { return StacksAbove(*box, colours) && StacksAbove(*box, favourites); }, 2000));
            // Closes the question, which lets a waiting MessageBox return. Returning false below
            // then removes the timer.
            box->response(Gtk::RESPONSE_CANCEL);
            answered = true;
            return false;
          }
          // No question on screen yet, so the timer tries again after 20 milliseconds.
          return true;
        },
        20);
    row.ask(real, primary, [&] { return answered; });
    EXPECT_TRUE(answered);
  }
}

}  // namespace
}  // namespace kivo
