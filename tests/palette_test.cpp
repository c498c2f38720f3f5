#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "colours/palette.h"
#include "platform/colour.h"

namespace kivo {
namespace {

// A window's fourteen colours and the order in which they were set.
struct RecordingWindow : ColourTarget {
  std::map<ColourElement, Colour> colours;
  // Keeps repeated sets too, which the map alone would hide.
  std::vector<ColourElement> order;
  RecordingWindow() {
    for (ColourElement e : kColourElements) colours[e] = 0x12345678;  // "untouched"
  }
  // Uses at() because operator[] cannot be called on a const map.
  Colour BackColor(ColourElement e) const override { return colours.at(e); }
  void SetBackColor(ColourElement e, Colour c) override {
    colours[e] = c;
    order.push_back(e);
  }
};

bool IsTextField(ColourElement e) { return e == ColourElement::cboURL || e == ColourElement::Text1; }

TEST(Palette, EachEntrySetsItsGroupInOrderAndNothingElse) {
  for (const PaletteEntry& entry : kPalette) {
    SCOPED_TRACE(entry.caption);
    RecordingWindow main;
    ApplyPaletteEntry(main, ColourGroup::MainColor, entry);
    EXPECT_EQ(main.order, std::vector<ColourElement>{ColourElement::Form});
    EXPECT_EQ(main.colours[ColourElement::Form], entry.colour);

    RecordingWindow buttons;
    ApplyPaletteEntry(buttons, ColourGroup::ButtonColor, entry);
    // The eleven picture buttons, then the address box, then the status line.
    EXPECT_EQ(buttons.order, std::vector<ColourElement>(kColourElements.begin() + 1, kColourElements.end()));
    EXPECT_EQ(buttons.colours[ColourElement::Form], 0x12345678u);
    for (ColourElement e : kColourElements) {
      if (e == ColourElement::Form) continue;
      if (entry.is_default && IsTextField(e)) continue;  // below
      EXPECT_EQ(buttons.colours[e], entry.colour) << static_cast<int>(e);
    }
  }
}

TEST(Palette, DefaultGivesBackANewWindowsSystemColours) {
  const auto entry = std::find_if(kPalette.begin(), kPalette.end(), [](const PaletteEntry& e) { return e.is_default; });
  // Stops the test before the end iterator could be dereferenced below.
  ASSERT_NE(entry, kPalette.end());
  RecordingWindow window;
  ApplyPaletteEntry(window, ColourGroup::MainColor, *entry);
  // Both groups go to the same window, so together they must replace all of its starting values.
  ApplyPaletteEntry(window, ColourGroup::ButtonColor, *entry);
  for (ColourElement e : kColourElements) {
    // The references themselves, so the window follows the theme again.
    EXPECT_EQ(window.colours[e], IsTextField(e) ? kWindowBackground : kButtonFace) << static_cast<int>(e);
  }
}

// A plain colour holds red in its lowest byte, then green, then blue: 0x00FF8080 has 0x80, 0x80
// and 0xFF, which gives rgb(128,128,255). System references become GTK theme colour names instead
// of fixed numbers.
TEST(ColourCss, PlainColoursAndSystemReferences) {
  EXPECT_EQ(ColourCss(0x000000FF), "rgb(255,0,0)");
  EXPECT_EQ(ColourCss(0x00FF8080), "rgb(128,128,255)");
  EXPECT_EQ(ColourCss(0x00C00000), "rgb(0,0,192)");
  EXPECT_EQ(ColourCss(kButtonFace), "@theme_bg_color");
  EXPECT_EQ(ColourCss(kWindowBackground), "@theme_base_color");
}

}  // namespace
}  // namespace kivo
