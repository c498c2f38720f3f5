#pragma once

#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

// Gives a widget an exact size in twips.
void SetSizeTwips(Gtk::Widget& widget, int width, int height);

// A control's place and size in twips within its window's client area, and its place in the
// keyboard focus order counted from 0.
struct ControlPlace {
  Gtk::Widget* widget;
  int left, top, width, height, tab_index;
};

// Puts each control at its place with its size, and makes Tab and Shift+Tab move the focus
// through the controls in their tab order. Call once per client area.
void PlaceControls(Gtk::Layout& client, std::span<const ControlPlace> places);

// The client area's controls in their tab order, as PlaceControls set it.
std::vector<Gtk::Widget*> TabOrder(Gtk::Layout& client);

// A rectangle on the screen, in pixels.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the top-left corner of a window `width` x `height` goes over the window it belongs
// to: centred on that window's `coverable` part (its page), never higher than that part's top,
// as its menu bar and toolbar lie above it; moved sideways and up to stay inside the screen's
// `work_area`, but never up over those controls.
std::pair<int, int> PlaceOver(ScreenArea coverable, int width, int height, ScreenArea work_area);

// Names the part of a window that windows belonging to it may cover.
void SetCoverableArea(Gtk::Window& window, Gtk::Widget& area);

// Makes `window` belong to `owner`: kept above it, and placed over it by PlaceOver each time it
// is shown. Where the owner names no coverable part, all of it is.
void PlaceOverOwner(Gtk::Window& window, Gtk::Window& owner);

// Shows a line of text under the client area's controls, the client area growing to hold it.
// Call once per line.
void ShowNoticeLine(Gtk::Layout& client, Gtk::Label& line, const std::string& text);

// What a dialog that acts on the first browser window says once that window has closed.
inline constexpr const char* kFirstWindowClosed = "First browser window closed.";

}  // namespace kivo
