#pragma once

#include <array>

#include "platform/colour.h"

namespace kivo {

// The fourteen background colours of a browser window that the colour dialog sets and that
// a new window takes over from its opener, in the order in which both set them.
enum class ColourElement {
  Form,
  Command1, Command2, Command3, Command4, Command5, Command6,
  Command7, Command8, Command9, Command10, Command11,
  cboURL,
  Text1,
};

inline constexpr std::array<ColourElement, 14> kColourElements{
    ColourElement::Form,     ColourElement::Command1,  ColourElement::Command2,
    ColourElement::Command3, ColourElement::Command4,  ColourElement::Command5,
    ColourElement::Command6, ColourElement::Command7,  ColourElement::Command8,
    ColourElement::Command9, ColourElement::Command10, ColourElement::Command11,
    ColourElement::cboURL,   ColourElement::Text1};

// What the colour dialog recolours: the primary browser window.
class ColourTarget {
 public:
  virtual Colour BackColor(ColourElement element) const = 0;
  virtual void SetBackColor(ColourElement element, Colour colour) = 0;

 protected:
  ~ColourTarget() = default;
};

}  // namespace kivo
