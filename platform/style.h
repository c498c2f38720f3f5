#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

namespace kivo {

// Lets controls take exactly the size their window gives them: GTK's theme otherwise pads
// buttons and entries beyond the small sizes of the toolbar. Call once, after GTK starts.
void InstallStyle();

// A picture of the program's resources, decoded once for the whole program: every window
// shows the same toolbar pictures and icons. Never changed in place.
Glib::RefPtr<Gdk::Pixbuf> SharedPicture(const std::string& resource);

// The program's icons, small to large, for the frame of each of its windows.
std::vector<Glib::RefPtr<Gdk::Pixbuf>> ProgramIcons();

// A push button showing a 32 x 32 picture from the program's resources above its caption.
void MakePictureButton(Gtk::Button& button, const std::string& caption,
                       const std::string& picture_resource);

// For a picture button whose last row of pixels, and no other, lies under a control drawn
// over it: the button leaves that row undrawn, so that a redraw of the control does not draw
// the button as well.
void LeaveLastRowUndrawn(Gtk::Button& button);

// Gives a window the frame of a fixed dialog: a close box but no minimise or maximise
// button, not resizable, no taskbar button.
void MakeFixedDialog(Gtk::Window& window);

}  // namespace kivo
