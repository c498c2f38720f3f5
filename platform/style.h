#pragma once

#include <gtkmm/button.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <span>
#include <string>

namespace kivo {

// Lets controls take exactly the size their window gives them: GTK's theme otherwise pads
// buttons and entries beyond the small sizes of the toolbar. Call once, after GTK starts.
void InstallStyle();

// A push button showing a 32 x 32 picture from the program's resources above its caption.
void MakePictureButton(Gtk::Button& button, const std::string& caption,
                       const std::string& picture_resource);

// Gives a window the frame of a fixed dialog: a close box but no minimise or maximise
// button, not resizable, no taskbar button.
void MakeFixedDialog(Gtk::Window& window);

// Gives a widget an exact size in twips.
void SetSizeTwips(Gtk::Widget& widget, int width, int height);

// A control's place and size in twips within its window's client area, and its place in the
// keyboard focus order counted from 0.
struct ControlPlace {
  Gtk::Widget* widget;
  int left, top, width, height, tab_index;
};

// Puts each control at its place with its size and sets the focus order.
void PlaceControls(Gtk::Layout& client, std::span<const ControlPlace> places);

}  // namespace kivo
