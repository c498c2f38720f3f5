#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include <cstdint>
#include <string>

namespace kivo {

// A colour as the program stores it: 0x00BBGGRR for a plain colour, or, with the top bit
// set, a reference to a system colour by the index in its low byte. References are kept as
// references, so a window recoloured to "default" follows the desktop theme.
using Colour = std::uint32_t;

inline constexpr Colour kButtonFace = 0x8000000F;
inline constexpr Colour kWindowBackground = 0x80000005;

constexpr bool IsSystemColour(Colour c) { return (c & 0x80000000u) != 0; }

// The CSS colour expression that paints a Colour: "rgb(r,g,b)" or a theme colour name.
std::string ColourCss(Colour c);

// The text colour that can be read on a background. A system colour keeps the theme's own
// text colour, which the theme chose to go with it; a plain colour gets light text when it is
// dark and dark text when it is light.
enum class TextTone { Theme, Light, Dark };
TextTone TextToneOn(Colour background);

// Holds one widget's background colour: the value exactly as set, and the CSS that paints
// it with a text colour that stays readable on it. `selector` is the CSS node the colour
// applies to ("button", "entry", "layout").
class BackColour {
 public:
  BackColour(Gtk::Widget& widget, std::string selector, Colour initial);
  Colour Get() const { return value_; }
  void Set(Colour value);

 private:
  Gtk::Widget& widget_;
  std::string selector_;
  Colour value_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

}  // namespace kivo
