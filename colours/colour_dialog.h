#pragma once

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <array>
#include <functional>
#include <variant>

#include "colours/palette.h"
#include "platform/announcer.h"

namespace kivo {

// The colour dialog: recolours the primary browser window from the palette.
class Form2 : public Gtk::Window {
 public:
  // One row of the dialog's controls: place and size in twips, keyboard order counted from
  // 0, the Click handler, and for a colour button the palette entry it applies to its group.
  struct Control {
    std::variant<Gtk::Frame Form2::*, Gtk::Button Form2::*> member;
    const char* caption;
    int left, top, width, height, tab_index;
    void (Form2::*handler)() = nullptr;
    ColourGroup group = ColourGroup::MainColor;
    int palette_index = -1;  // -1: no colour button
    // What a screen reader says the button does, where its caption does not tell.
    const char* description = nullptr;
  };
  static const std::array<Control, 19> kControls;

  // `primary` gives the window to recolour, or null once it has closed.
  explicit Form2(std::function<ColourTarget*()> primary);

  ~Form2() override;

  // The window the dialog recolours has closed: its colour buttons show they cannot act.
  void PrimaryWindowClosed();

  Gtk::Widget& ControlWidget(const Control& control);
  // The frame that holds a colour button's group.
  Gtk::Frame& FrameOf(ColourGroup group);

  void Command1_Click();   // Main Color: Red
  void Command2_Click();   // Green
  void Command3_Click();   // Yellow
  void Command4_Click();   // Black
  void Command5_Click();   // White
  void Command6_Click();   // Blue
  void Command7_Click();   // Default
  void Command8_Click();   // ALS
  void Command9_Click();   // Button Color: Red
  void Command10_Click();  // Green
  void Command11_Click();  // Yellow
  void Command12_Click();  // Black
  void Command13_Click();  // White
  void Command14_Click();  // Blue
  void Command15_Click();  // Default
  void Command16_Click();  // ALS
  void Command17_Click();  // OK

  Gtk::Layout client_;
  Gtk::Frame Frame1;  // Main Color
  Gtk::Frame Frame2;  // Button Color
  Gtk::Button Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8;
  Gtk::Button Command9, Command10, Command11, Command12, Command13, Command14, Command15,
      Command16;
  Gtk::Button Command17;  // OK
  Gtk::Label Label1;      // says the first browser window is closed
  Announcer Notice;       // the colour just applied, said at once to a screen reader

 private:
  // Applies the palette entry that the button's row names to the row's group.
  void ApplyEntryOf(Gtk::Button Form2::*button);

  std::function<ColourTarget*()> primary_;
};

}  // namespace kivo
