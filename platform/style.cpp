#include "platform/style.h"

#include <atkmm/object.h>
#include <gdkmm/pixbuf.h>
#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <map>
#include <memory>

namespace kivo {

namespace {

// The theme's faint blurred shadow under a button reaches past it, over the address box, the
// status line and the page, so that each of their frames draws the buttons again, shadow and
// all: a millisecond of every frame while a page loads. The picture buttons go without it, and
// without the theme's one-pixel highlight along their top, which no eye tells from the face;
// a pressed button keeps its shadow, which lies inside it.
constexpr const char* kCss = R"css(
button.kivo-picture:not(:active):not(:checked) { box-shadow: none; }
button.kivo-picture { padding: 0; min-width: 0; min-height: 0; }
button.kivo-picture.kivo-last-row-undrawn { margin-bottom: 1px; }
button.kivo-picture label { font-size: 8pt; }
button.kivo-plain { padding: 0 2px; min-width: 0; min-height: 0; }
button.kivo-plain label { font-size: 8pt; }
label.kivo-small { font-size: 8pt; }
entry.kivo-small { min-height: 0; padding-top: 0; padding-bottom: 0; }
combobox.kivo-small entry, combobox.kivo-small button { min-height: 0; padding-top: 0; padding-bottom: 0; }
progressbar.kivo-small trough, progressbar.kivo-small progress { min-height: 13px; }
label.kivo-notice { background-color: @theme_selected_bg_color; color: @theme_selected_fg_color; padding: 4px 8px; }
)css";

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> SharedPicture(const std::string& resource) {
  static std::map<std::string, Glib::RefPtr<Gdk::Pixbuf>> pictures;
  Glib::RefPtr<Gdk::Pixbuf>& picture = pictures[resource];
  if (!picture) picture = Gdk::Pixbuf::create_from_resource(resource);
  return picture;
}

std::vector<Glib::RefPtr<Gdk::Pixbuf>> ProgramIcons() {
  return {SharedPicture("/org/kivo/browser/icons/kivo-browser-16.png"),
          SharedPicture("/org/kivo/browser/icons/kivo-browser-32.png")};
}

void InstallStyle() {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kCss);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void MakePictureButton(Gtk::Button& button, const std::string& caption,
                       const std::string& picture_resource) {
  button.set_label(caption);
  button.set_use_underline(false);
  auto* image = Gtk::make_managed<Gtk::Image>(SharedPicture(picture_resource));
  button.set_image(*image);
  button.set_image_position(Gtk::POS_TOP);
  button.set_always_show_image(true);
  button.get_style_context()->add_class("kivo-picture");
}

// A button is drawn again whenever a redraw reaches its drawn area, however little of it. A
// margin as deep as the row the other control covers keeps that control's redraws (each key
// typed in it) clear of the button.
void LeaveLastRowUndrawn(Gtk::Button& button) { button.get_style_context()->add_class("kivo-last-row-undrawn"); }

void MakeFixedDialog(Gtk::Window& window) {
  window.set_resizable(false);
  window.set_skip_taskbar_hint(true);
  // An ownerless window, not a dialog: window managers keep a dialog without an owner above
  // every window of the program, the browser's questions included.
  window.set_type_hint(Gdk::WINDOW_TYPE_HINT_NORMAL);
  // Still a dialog to a screen reader, which names it so as it opens and reads its labels.
  window.get_accessible()->set_role(Atk::ROLE_DIALOG);
  // Window managers offer minimise and maximise on dialogs too unless told otherwise.
  window.signal_realize().connect([&window] {
    window.get_window()->set_functions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE);
    window.get_window()->set_decorations(Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  });
  // Some window managers give a window kept out of the taskbar no focus as it opens, and a
  // keyboard user could not reach it. Opened for the user's click or key, it asks for the
  // focus once it is on screen, as of that moment: by then the user may have gone on to
  // another window, which keeps it.
  auto opened_at = std::make_shared<guint32>(GDK_CURRENT_TIME);
  window.signal_show().connect([opened_at] { *opened_at = gtk_get_current_event_time(); });
  window.signal_map_event().connect([&window, opened_at](GdkEventAny*) {
    if (*opened_at != GDK_CURRENT_TIME) window.get_window()->focus(*opened_at);
    return false;
  });
}

}  // namespace kivo
