#include <gtest/gtest.h>

#include <map>

#include "colours/palette.h"
#include "platform/colour.h"

namespace kivo {
namespace {

// A window's fourteen colours and the order in which they were set.
struct RecordingWindow : ColourTarget {
  std::map<ColourElement, Colour> colours;
  std::vector<ColourElement> order;
  RecordingWindow() {
    for (ColourElement e : kColourElements) colours[e] = 0x12345678;  // "untouched"
  }
  Colour BackColor(ColourElement e) const override { return colours.at(e); }
  void SetBackColor(ColourElement e, Colour c) override {
    colours[e] = c;
    order.push_back(e);
  }
};

TEST(Palette, EveryEntryOnEveryGroup) {
  struct Expected {
    const char* caption;
    Colour colour, text_field;
  };
  const Expected entries[] = {
      {"Red", 0x000000FF, 0x000000FF},       {"Green", 0x0000C000, 0x0000C000},
      {"Yellow", 0x0000FFFF, 0x0000FFFF},    {"Black", 0x00000000, 0x00000000},
      {"White", 0x00FFFFFF, 0x00FFFFFF},     {"Blue", 0x00C00000, 0x00C00000},
      {"Default", 0x8000000F, 0x80000005},   {"ALS", 0x00FF8080, 0x00FF8080},
  };
  ASSERT_EQ(std::size(entries), kPalette.size());
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    SCOPED_TRACE(entries[i].caption);
    EXPECT_STREQ(kPalette[i].caption, entries[i].caption);

    RecordingWindow main;
    ApplyPaletteEntry(main, ColourGroup::MainColor, kPalette[i]);
    EXPECT_EQ(main.order, std::vector<ColourElement>{ColourElement::Form});
    EXPECT_EQ(main.colours[ColourElement::Form], entries[i].colour);

    RecordingWindow buttons;
    ApplyPaletteEntry(buttons, ColourGroup::ButtonColor, kPalette[i]);
    EXPECT_EQ(buttons.order, std::vector<ColourElement>(kColourElements.begin() + 1, kColourElements.end()));
    EXPECT_EQ(buttons.colours[ColourElement::Form], 0x12345678u);
    for (ColourElement e : kColourElements) {
      if (e == ColourElement::Form) continue;
      const bool text_field = e == ColourElement::cboURL || e == ColourElement::Text1;
      EXPECT_EQ(buttons.colours[e], text_field ? entries[i].text_field : entries[i].colour);
    }
  }
}

TEST(ColourCss, PlainColoursAndSystemReferences) {
  EXPECT_EQ(ColourCss(0x000000FF), "rgb(255,0,0)");
  EXPECT_EQ(ColourCss(0x00FF8080), "rgb(128,128,255)");
  EXPECT_EQ(ColourCss(0x00C00000), "rgb(0,0,192)");
  EXPECT_EQ(ColourCss(kButtonFace), "@theme_bg_color");
  EXPECT_EQ(ColourCss(kWindowBackground), "@theme_base_color");
}

}  // namespace
}  // namespace kivo
