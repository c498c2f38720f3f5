#pragma once

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <functional>

#include "colours/palette.h"

namespace kivo {

// The colour dialog: recolours the primary browser window from the palette.
class Form2 : public Gtk::Window {
 public:
  // `primary` gives the window to recolour, or null once it has closed.
  explicit Form2(std::function<ColourTarget*()> primary);

  ~Form2() override;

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
  Gtk::Frame Frame1, Frame2;
  Gtk::Button Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8;
  Gtk::Button Command9, Command10, Command11, Command12, Command13, Command14, Command15,
      Command16;
  Gtk::Button Command17;

 private:
  void Apply(ColourGroup group, int palette_index);

  std::function<ColourTarget*()> primary_;
};

}  // namespace kivo
