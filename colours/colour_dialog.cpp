#include "colours/colour_dialog.h"

#include <gdkmm/pixbuf.h>

#include <utility>

#include "platform/placement.h"
#include "platform/style.h"
#include "platform/twips.h"

namespace kivo {

Form2::Form2(std::function<ColourTarget*()> primary)
    : Frame1("Main Color"), Frame2("Button Color"), primary_(std::move(primary)) {
  set_title("Colors");
  MakeFixedDialog(*this);
  set_icon(Gdk::Pixbuf::create_from_resource("/org/kivo/browser/buttons/color.png"));
  SetSizeTwips(client_, 2700, 4050);

  const ControlPlace places[] = {
      {&Frame1, 0, 0, 2655, 1695, 16},
      {&Frame2, 0, 1800, 2655, 1695, 17},
      {&Command1, 120, 240, 735, 375, 0},
      {&Command2, 960, 240, 735, 375, 1},
      {&Command3, 1800, 240, 735, 375, 2},
      {&Command4, 120, 720, 735, 375, 3},
      {&Command5, 960, 720, 735, 375, 4},
      {&Command6, 1800, 720, 735, 375, 5},
      {&Command7, 360, 1200, 855, 375, 6},
      {&Command8, 1440, 1200, 855, 375, 7},
      {&Command9, 120, 2040, 735, 375, 8},
      {&Command10, 960, 2040, 735, 375, 9},
      {&Command11, 1800, 2040, 735, 375, 10},
      {&Command12, 120, 2520, 735, 375, 11},
      {&Command13, 960, 2520, 735, 375, 12},
      {&Command14, 1800, 2520, 735, 375, 13},
      {&Command15, 360, 3000, 855, 375, 14},
      {&Command16, 1440, 3000, 855, 375, 15},
      {&Command17, 840, 3600, 975, 375, 18},
  };
  PlaceControls(client_, places);

  const std::pair<Gtk::Button*, void (Form2::*)()> buttons[] = {
      {&Command1, &Form2::Command1_Click},   {&Command2, &Form2::Command2_Click},
      {&Command3, &Form2::Command3_Click},   {&Command4, &Form2::Command4_Click},
      {&Command5, &Form2::Command5_Click},   {&Command6, &Form2::Command6_Click},
      {&Command7, &Form2::Command7_Click},   {&Command8, &Form2::Command8_Click},
      {&Command9, &Form2::Command9_Click},   {&Command10, &Form2::Command10_Click},
      {&Command11, &Form2::Command11_Click}, {&Command12, &Form2::Command12_Click},
      {&Command13, &Form2::Command13_Click}, {&Command14, &Form2::Command14_Click},
      {&Command15, &Form2::Command15_Click}, {&Command16, &Form2::Command16_Click},
      {&Command17, &Form2::Command17_Click},
  };
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    auto [button, handler] = buttons[i];
    // The sixteen colour buttons carry the palette's captions, eight to a frame.
    button->set_label(i < 16 ? kPalette[i % kPalette.size()].caption : "OK");
    button->get_style_context()->add_class("kivo-plain");
    button->signal_clicked().connect(sigc::mem_fun(*this, handler));
  }

  add(client_);
  client_.show_all();
  set_focus(Command1);
}

// GTK would otherwise hand the focus on from a control that is already gone.
Form2::~Form2() { unset_focus(); }

void Form2::Apply(ColourGroup group, int palette_index) {
  // Once the primary window has closed there is nothing left to recolour.
  if (ColourTarget* window = primary_()) ApplyPaletteEntry(*window, group, kPalette[palette_index]);
}

void Form2::Command1_Click() { Apply(ColourGroup::MainColor, 0); }
void Form2::Command2_Click() { Apply(ColourGroup::MainColor, 1); }
void Form2::Command3_Click() { Apply(ColourGroup::MainColor, 2); }
void Form2::Command4_Click() { Apply(ColourGroup::MainColor, 3); }
void Form2::Command5_Click() { Apply(ColourGroup::MainColor, 4); }
void Form2::Command6_Click() { Apply(ColourGroup::MainColor, 5); }
void Form2::Command7_Click() { Apply(ColourGroup::MainColor, 6); }
void Form2::Command8_Click() { Apply(ColourGroup::MainColor, 7); }
void Form2::Command9_Click() { Apply(ColourGroup::ButtonColor, 0); }
void Form2::Command10_Click() { Apply(ColourGroup::ButtonColor, 1); }
void Form2::Command11_Click() { Apply(ColourGroup::ButtonColor, 2); }
void Form2::Command12_Click() { Apply(ColourGroup::ButtonColor, 3); }
void Form2::Command13_Click() { Apply(ColourGroup::ButtonColor, 4); }
void Form2::Command14_Click() { Apply(ColourGroup::ButtonColor, 5); }
void Form2::Command15_Click() { Apply(ColourGroup::ButtonColor, 6); }
void Form2::Command16_Click() { Apply(ColourGroup::ButtonColor, 7); }
void Form2::Command17_Click() { close(); }

}  // namespace kivo
