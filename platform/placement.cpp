#include "platform/placement.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>

#include "platform/twips.h"

namespace kivo {

namespace {

using Order = std::vector<Gtk::Widget*>;

// The tab order lives on the client area itself, so it goes when the window goes.
const Glib::Quark kOrderKey("kivo-tab-order");
// So does the coverable part on its window.
const Glib::Quark kCoverableKey("kivo-coverable-area");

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

std::pair<int, int> PlaceOver(ScreenArea coverable, int width, int height, ScreenArea work_area) {
  const int centred_x = coverable.x + (coverable.width - width) / 2;
  const int centred_y = coverable.y + (coverable.height - height) / 2;
  const int x = std::max(work_area.x, std::min(centred_x, work_area.x + work_area.width - width));
  const int y = std::max(coverable.y, std::min(centred_y, work_area.y + work_area.height - height));
  return {x, y};
}

void SetCoverableArea(Gtk::Window& window, Gtk::Widget& area) { window.set_data(kCoverableKey, &area); }

namespace {

// The owner's coverable part on the screen; all of the owner where it names none or that part
// is not on screen.
ScreenArea CoverableOnScreen(Gtk::Window& owner) {
  int origin_x = 0, origin_y = 0;
  owner.get_window()->get_origin(origin_x, origin_y);
  ScreenArea whole{origin_x, origin_y, owner.get_allocated_width(), owner.get_allocated_height()};
  auto* area = static_cast<Gtk::Widget*>(owner.get_data(kCoverableKey));
  int x = 0, y = 0;
  if (!area || !area->get_is_drawable() || !area->translate_coordinates(owner, 0, 0, x, y)) return whole;
  return {origin_x + x, origin_y + y, area->get_allocated_width(), area->get_allocated_height()};
}

void PlaceNow(Gtk::Window& window, Gtk::Window& owner) {
  if (!owner.get_realized()) return;
  Gtk::Requisition minimum, natural;
  window.get_preferred_size(minimum, natural);
  int width = 0, height = 0;
  window.get_default_size(width, height);
  Gdk::Rectangle work;
  owner.get_display()->get_monitor_at_window(owner.get_window())->get_workarea(work);
  const auto [x, y] = PlaceOver(CoverableOnScreen(owner), std::max(width, natural.width),
                                std::max(height, natural.height),
                                {work.get_x(), work.get_y(), work.get_width(), work.get_height()});
  window.move(x, y);
}

}  // namespace

void PlaceOverOwner(Gtk::Window& window, Gtk::Window& owner) {
  window.set_transient_for(owner);
  // A window put out of sight comes back over where its owner is now. The owner is asked for
  // anew: a window that has gone is its owner no more.
  window.signal_show().connect(
      [&window] {
        if (Gtk::Window* owner = window.get_transient_for()) PlaceNow(window, *owner);
      },
      false);
}

void ShowNoticeLine(Gtk::Layout& client, Gtk::Label& line, const std::string& text) {
  constexpr int kMargin = 60;  // twips from the edges
  int width = 0, height = 0;
  client.get_size_request(width, height);
  line.set_text(text);
  line.set_xalign(0);
  // Should a dialog be too narrow for it, it takes two lines; none of it is cut.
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
