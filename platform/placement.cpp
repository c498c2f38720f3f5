#include "platform/placement.h"

#include <algorithm>

#include "platform/twips.h"

namespace kivo {

namespace {

using Order = std::vector<Gtk::Widget*>;

// The tab order lives on the client area itself, so it goes when the window goes.
const Glib::Quark kOrderKey("kivo-tab-order");

const Order* StoredOrder(Gtk::Layout& client) { return static_cast<const Order*>(client.get_data(kOrderKey)); }

// Tab and Shift+Tab within the client area: the focus goes to the next control in the order
// (or into it, for a control with parts of its own, such as the address box) that can take
// it. False when the focus leaves the client area, so that the window moves it on.
bool MoveFocus(Gtk::Layout& client, Gtk::DirectionType direction) {
  Order order = *StoredOrder(client);
  if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
  const std::vector<Gtk::Widget*> children = client.get_children();
  auto present = [&children](Gtk::Widget* widget) {
    return std::find(children.begin(), children.end(), widget) != children.end();
  };
  auto next = order.begin();
  if (Gtk::Widget* focused = client.get_focus_child()) {
    // Let the focused control move the focus within itself first.
    next = std::find(order.begin(), order.end(), focused);
    if (next == order.end()) return false;
    if (focused->child_focus(direction)) return true;
    ++next;
  }
  for (; next != order.end(); ++next) {
    Gtk::Widget* widget = *next;
    if (present(widget) && widget->get_is_drawable() && widget->child_focus(direction)) return true;
  }
  return false;
}

}  // namespace

void SetSizeTwips(Gtk::Widget& widget, int width, int height) {
  widget.set_size_request(ToPixels(width), ToPixels(height));
}

void PlaceControls(Gtk::Layout& client, std::span<const ControlPlace> places) {
  std::vector<const ControlPlace*> tab_order;
  for (const ControlPlace& place : places) {
    SetSizeTwips(*place.widget, place.width, place.height);
    client.put(*place.widget, ToPixels(place.left), ToPixels(place.top));
    tab_order.push_back(&place);
  }
  std::stable_sort(tab_order.begin(), tab_order.end(), [](const ControlPlace* a, const ControlPlace* b) {
    return a->tab_index < b->tab_index;
  });
  auto* order = new Order;
  for (const ControlPlace* place : tab_order) order->push_back(place->widget);
  client.set_data(kOrderKey, order, [](void* data) { delete static_cast<Order*>(data); });

  // The layout's own focus handling orders its children by where they sit; Tab and Shift+Tab
  // follow the tab order instead, and other directions (the arrow keys) keep GTK's.
  client.signal_focus().connect(
      [&client](Gtk::DirectionType direction) {
        if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) return false;
        const bool moved = MoveFocus(client, direction);
        // Stop the layout's own handler, which would move the focus by position.
        g_signal_stop_emission_by_name(client.gobj(), "focus");
        return moved;
      },
      false);
}

std::vector<Gtk::Widget*> TabOrder(Gtk::Layout& client) {
  const Order* order = StoredOrder(client);
  return order ? *order : Order{};
}

void ShowNoticeLine(Gtk::Layout& client, Gtk::Label& line, const std::string& text) {
  constexpr int kMargin = 120;  // twips, as the controls keep from the edges
  int width = 0, height = 0;
  client.get_size_request(width, height);
  line.set_text(text);
  line.set_xalign(0);
  // A narrow dialog may need two lines for it; none of it is cut.
  line.set_line_wrap(true);
  line.get_style_context()->add_class("kivo-small");
  const int line_width = width - 2 * ToPixels(kMargin);
  line.set_size_request(line_width, -1);
  int minimum = 0, natural = 0;
  line.show();
  line.get_preferred_height_for_width(line_width, minimum, natural);
  client.put(line, ToPixels(kMargin), height);
  client.set_size_request(width, height + natural + ToPixels(kMargin));
}

}  // namespace kivo
