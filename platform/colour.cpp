#include "platform/colour.h"

#include <gtkmm/stylecontext.h>

#include <utility>

namespace kivo {

std::string ColourCss(Colour c) {
  // Only two system colours are ever set: the window background (index 5) and the button
  // face (index 15), which every other reference falls back to.
  if (IsSystemColour(c)) return (c & 0xFFu) == 0x05 ? "@theme_base_color" : "@theme_bg_color";
  return "rgb(" + std::to_string(c & 0xFFu) + "," + std::to_string((c >> 8) & 0xFFu) + "," +
         std::to_string((c >> 16) & 0xFFu) + ")";
}

BackColour::BackColour(Gtk::Widget& widget, std::string selector, Colour initial)
    : widget_(widget), selector_(std::move(selector)), value_(initial),
      provider_(Gtk::CssProvider::create()) {
  widget_.get_style_context()->add_provider(provider_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  Set(initial);
}

void BackColour::Set(Colour value) {
  value_ = value;
  const std::string css = ColourCss(value);
  provider_->load_from_data(selector_ + " { background-color: " + css +
                            "; background-image: none; }");
  widget_.queue_draw();
}

}  // namespace kivo
