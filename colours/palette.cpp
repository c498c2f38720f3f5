/*
 * Recolours one group of a window's elements from a palette entry through SetBackColor alone.
 */
#include "colours/palette.h"

namespace kivo {

void ApplyPaletteEntry(ColourTarget& window, ColourGroup group, const PaletteEntry& entry) {
  if (group == ColourGroup::MainColor) {
    window.SetBackColor(ColourElement::Form, entry.colour);
    return;
  }
  for (ColourElement element : kColourElements) {
    if (element == ColourElement::Form) continue;
    const bool text_field = element == ColourElement::cboURL || element == ColourElement::Text1;
    // Default gives cboURL kWindowBackground but Command1 kButtonFace; Red gives both 0x000000FF.
    window.SetBackColor(element, entry.is_default && text_field ? kWindowBackground : entry.colour);
  }
}

}  // namespace kivo
