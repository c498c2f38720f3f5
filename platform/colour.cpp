#include "platform/colour.h"

#include <gtkmm/stylecontext.h>

#include <cmath>
#include <utility>

namespace kivo {

namespace {

// The share of light that a colour sends to the eye, from 0 (black) to 1 (white), as the
// sRGB standard defines it: each channel made linear, then weighted by how bright it looks.
double RelativeLuminance(Colour c) {
  const auto linear = [](unsigned channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c & 0xFFu) + 0.7152 * linear((c >> 8) & 0xFFu) +
         0.0722 * linear((c >> 16) & 0xFFu);
}

// The luminance at which black and white text contrast equally with their background; it
// is also the grey that looks halfway between black and white.
constexpr double kMiddleLuminance = 0.179;

std::string InkCss(TextTone tone) {
  switch (tone) {
    case TextTone::Light: return "rgb(255,255,255)";
    case TextTone::Dark: return "rgb(0,0,0)";
    case TextTone::Theme: break;
  }
  return "@theme_fg_color";
}

// The text, and the focus ring a keyboard user follows, in the ink that reads on the
// background; the theme's own faint, dashed ring is lost on a strong colour.
std::string InkedCss(TextTone tone) {
  const std::string ink = InkCss(tone);
  return (tone == TextTone::Theme ? "" : " color: " + ink + ";") + " outline-color: " + ink +
         "; outline-style: solid; outline-width: 2px; outline-offset: -3px;";
}

}  // namespace

std::string ColourCss(Colour c) {
  // Only two system colours are ever set: the window background (index 5) and the button
  // face (index 15), which every other reference falls back to.
  if (IsSystemColour(c)) return (c & 0xFFu) == 0x05 ? "@theme_base_color" : "@theme_bg_color";
  return "rgb(" + std::to_string(c & 0xFFu) + "," + std::to_string((c >> 8) & 0xFFu) + "," +
         std::to_string((c >> 16) & 0xFFu) + ")";
}

TextTone TextToneOn(Colour background) {
  if (IsSystemColour(background)) return TextTone::Theme;
  return RelativeLuminance(background) < kMiddleLuminance ? TextTone::Light : TextTone::Dark;
}

BackColour::BackColour(Gtk::Widget& widget, std::string selector, Colour initial)
    : widget_(widget), selector_(std::move(selector)), value_(initial),
      provider_(Gtk::CssProvider::create()) {
  widget_.get_style_context()->add_provider(provider_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  Set(initial);
}

void BackColour::Set(Colour value) {
  value_ = value;
  // Text inside the widget (a button's caption, an entry's text) takes the colour from its
  // widget's node, so one rule covers both; only a button draws the ring.
  provider_->load_from_data(selector_ + " { background-color: " + ColourCss(value) +
                            "; background-image: none;" + InkedCss(TextToneOn(value)) + " }");
  widget_.queue_draw();
}

}  // namespace kivo
