/*
 * Builds a fixed-size window whose buttons recolour another window at once, driven by one table of
 * rows. The constructor walks that table to place, caption and connect the widgets, and a click
 * leads back to the same table to find which palette entry goes to which group. The window to
 * recolour is not held but asked for through a callback at each click, since it may close while
 * the dialog is still open. When it does, the colour buttons go insensitive and a notice appears,
 * leaving OK to close the dialog.
 */
#include "colours/colour_dialog.h"

#include <atkmm/object.h>
#include <gdkmm/pixbuf.h>

#include <utility>
#include <vector>

#include "platform/placement.h"
#include "platform/style.h"
#include "platform/twips.h"

namespace kivo {

namespace {
constexpr auto kMain = ColourGroup::MainColor;
constexpr auto kButtons = ColourGroup::ButtonColor;
}  // namespace

// Positions count from the client area's corner, not from the enclosing frame: Command9 at top
// 2040 lies 240 below the top of Frame2 at 1800, just as Command1 lies 240 below Frame1. A palette
// index must stay within the eight entries of kPalette, and every button row needs a handler,
// because the constructor connects it unchecked.
const std::array<Form2::Control, 19> Form2::kControls{{
    {&Form2::Frame1, "Main Color", 0, 0, 2655, 1695, 16},
    {&Form2::Command1, "Red", 120, 240, 735, 375, 0, &Form2::Command1_Click, kMain, 0},
    {&Form2::Command2, "Green", 960, 240, 735, 375, 1, &Form2::Command2_Click, kMain, 1},
    {&Form2::Command3, "Yellow", 1800, 240, 735, 375, 2, &Form2::Command3_Click, kMain, 2},
    {&Form2::Command4, "Black", 120, 720, 735, 375, 3, &Form2::Command4_Click, kMain, 3},
    {&Form2::Command5, "White", 960, 720, 735, 375, 4, &Form2::Command5_Click, kMain, 4},
    {&Form2::Command6, "Blue", 1800, 720, 735, 375, 5, &Form2::Command6_Click, kMain, 5},
    {&Form2::Command7, "Default", 360, 1200, 855, 375, 6, &Form2::Command7_Click, kMain, 6},
    {&Form2::Command8, "ALS", 1440, 1200, 855, 375, 7, &Form2::Command8_Click, kMain, 7,
     "Colours the window's background light blue (red 128, green 128, blue 255)"},
    {&Form2::Frame2, "Button Color", 0, 1800, 2655, 1695, 17},
    {&Form2::Command9, "Red", 120, 2040, 735, 375, 8, &Form2::Command9_Click, kButtons, 0},
    {&Form2::Command10, "Green", 960, 2040, 735, 375, 9, &Form2::Command10_Click, kButtons, 1},
    {&Form2::Command11, "Yellow", 1800, 2040, 735, 375, 10, &Form2::Command11_Click, kButtons, 2},
    {&Form2::Command12, "Black", 120, 2520, 735, 375, 11, &Form2::Command12_Click, kButtons, 3},
    {&Form2::Command13, "White", 960, 2520, 735, 375, 12, &Form2::Command13_Click, kButtons, 4},
    {&Form2::Command14, "Blue", 1800, 2520, 735, 375, 13, &Form2::Command14_Click, kButtons, 5},
    {&Form2::Command15, "Default", 360, 3000, 855, 375, 14, &Form2::Command15_Click, kButtons, 6},
    {&Form2::Command16, "ALS", 1440, 3000, 855, 375, 15, &Form2::Command16_Click, kButtons, 7,
     "Colours the buttons, the address box and the status line light blue (red 128, green 128, blue 255)"},
    {&Form2::Command17, "OK", 840, 3600, 975, 375, 18, &Form2::Command17_Click},
}};

// The callback must be usable already during construction: it is called at the end, so a dialog
// opened after its target has closed starts out disabled.
Form2::Form2(std::function<ColourTarget*()> primary) : primary_(std::move(primary)) {
  set_title("Colors");
  MakeFixedDialog(*this);
  set_icon(Gdk::Pixbuf::create_from_resource("/org/kivo/browser/buttons/color.png"));
  SetSizeTwips(client_, 2700, 4050);

  std::vector<ControlPlace> places;
  for (const Control& control : kControls) {
    Gtk::Widget& widget = ControlWidget(control);
    places.push_back({&widget, control.left, control.top, control.width, control.height, control.tab_index});
    // Frame and Button each have their own set_label, which Gtk::Widget lacks, so the call is
    // resolved per alternative of the variant.
    std::visit([&](auto member) { (this->*member).set_label(control.caption); }, control.member);
    if (const auto* member = std::get_if<Gtk::Button Form2::*>(&control.member)) {
      Gtk::Button& button = this->**member;
      button.get_style_context()->add_class("kivo-plain");
      button.signal_clicked().connect(sigc::mem_fun(*this, control.handler));
    }
  }
  PlaceControls(client_, places);
  client_.put(Notice, 0, 0);
  // The buttons lie over their frames but are no children of them: a screen reader learns
  // each one's group from its frame's caption, which labels it.
  for (const Control& control : kControls) {
    // Frames and OK keep the index -1. Without this test OK would be labelled as part of Main
    // Color, the default group.
    if (control.palette_index < 0) continue;
    AtkObject* button = ControlWidget(control).get_accessible()->gobj();
    // The label widget exists only because the first loop has set the frame's caption, so this
    // loop has to come second.
    AtkObject* caption = FrameOf(control.group).get_label_widget()->get_accessible()->gobj();
    // ATK does not add the reverse relation by itself, hence the pair of calls.
    atk_object_add_relationship(button, ATK_RELATION_LABELLED_BY, caption);
    atk_object_add_relationship(caption, ATK_RELATION_LABEL_FOR, button);
    if (control.description) atk_object_set_description(button, control.description);
  }

  add(client_);
  client_.show_all();
  // No focus is set here: the window, shown without one, moves it forward into the tab order,
  // to Red, and so knows where it is when Tab moves it on.
  if (!primary_()) PrimaryWindowClosed();
}

void Form2::PrimaryWindowClosed() {
  // The constructor leaves Label1 without a parent, so a parent here means the notice is already
  // up and a repeated call does nothing.
  if (Label1.get_parent()) return;
  for (const Control& control : kControls) {
    if (control.palette_index >= 0) ControlWidget(control).set_sensitive(false);
  }
  ShowNoticeLine(client_, Label1, kFirstWindowClosed);
  // The focus cannot stay on a button that no longer takes it.
  Command17.grab_focus();
}

// GTK would otherwise hand the focus on from a control that is already gone.
Form2::~Form2() { unset_focus(); }

Gtk::Frame& Form2::FrameOf(ColourGroup group) { return group == ColourGroup::MainColor ? Frame1 : Frame2; }

// The explicit return type is needed: std::visit wants one type from both alternatives, and Frame&
// and Button& differ.
Gtk::Widget& Form2::ControlWidget(const Control& control) {
  return std::visit([this](auto member) -> Gtk::Widget& { return this->*member; }, control.member);
}

// Finds the row by its member pointer. Command11 matches the row with kButtons and index 2, so the
// button group gets Yellow and "Button Color: Yellow" is announced. Only colour buttons may be
// passed, as the index of any other row is -1.
void Form2::ApplyEntryOf(Gtk::Button Form2::*button) {
  ColourTarget* window = primary_();
  // Once the primary window has closed there is nothing left to recolour; the dialog says so.
  if (!window) return;
  for (const Control& control : kControls) {
    // Wrapping the pointer in the variant's type lets it be compared with frame rows too, which
    // hold the other alternative and so never match.
    if (control.member == decltype(control.member)(button)) {
      ApplyPaletteEntry(*window, control.group, kPalette[control.palette_index]);
      // The button keeps the keyboard and says nothing new: what changed is told apart.
      Notice.Announce(FrameOf(control.group).get_label() + ": " + control.caption);
    }
  }
}

void Form2::Command1_Click() { ApplyEntryOf(&Form2::Command1); }
void Form2::Command2_Click() { ApplyEntryOf(&Form2::Command2); }
void Form2::Command3_Click() { ApplyEntryOf(&Form2::Command3); }
void Form2::Command4_Click() { ApplyEntryOf(&Form2::Command4); }
void Form2::Command5_Click() { ApplyEntryOf(&Form2::Command5); }
void Form2::Command6_Click() { ApplyEntryOf(&Form2::Command6); }
void Form2::Command7_Click() { ApplyEntryOf(&Form2::Command7); }
void Form2::Command8_Click() { ApplyEntryOf(&Form2::Command8); }
void Form2::Command9_Click() { ApplyEntryOf(&Form2::Command9); }
void Form2::Command10_Click() { ApplyEntryOf(&Form2::Command10); }
void Form2::Command11_Click() { ApplyEntryOf(&Form2::Command11); }
void Form2::Command12_Click() { ApplyEntryOf(&Form2::Command12); }
void Form2::Command13_Click() { ApplyEntryOf(&Form2::Command13); }
void Form2::Command14_Click() { ApplyEntryOf(&Form2::Command14); }
void Form2::Command15_Click() { ApplyEntryOf(&Form2::Command15); }
void Form2::Command16_Click() { ApplyEntryOf(&Form2::Command16); }
// Nothing is left to apply here, since each colour took effect at its own click.
void Form2::Command17_Click() { close(); }

}  // namespace kivo
