#include "app/splash_window.h"

#include <glibmm/main.h>

#include "platform/twips.h"

namespace kivo {

namespace {

// The splash picture's size in twips.
constexpr int kPictureWidth = 4305;
constexpr int kPictureHeight = 4575;

}  // namespace

frmSplash::frmSplash(std::function<void()> open_primary)
    : open_primary_(std::move(open_primary)) {
  // The timer runs from the moment the window exists, not from when it shows.
  Timer1 = Glib::signal_timeout().connect(sigc::mem_fun(*this, &frmSplash::Timer1_Timer), kInterval);

  set_title("");
  set_decorated(false);
  set_resizable(false);
  set_skip_taskbar_hint(true);
  set_skip_pager_hint(true);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_SPLASHSCREEN);
  set_position(Gtk::WIN_POS_CENTER);
  Image1.set_from_resource("/org/kivo/browser/pictures/splash.jpg");
  client_.put(Image1, 0, 0);
  add(client_);
  client_.show_all();
  signal_hide().connect([this] { Timer1.disconnect(); });
}

frmSplash::~frmSplash() { Timer1.disconnect(); }

void frmSplash::Form_Load() {
  // Height, then width: the window, which has no frame, is exactly as large as its picture.
  client_.set_size_request(-1, ToPixels(kPictureHeight));
  client_.set_size_request(ToPixels(kPictureWidth), ToPixels(kPictureHeight));
}

bool frmSplash::Timer1_Timer() {
  open_primary_();
  close();
  return false;  // the timer fires once
}

}  // namespace kivo
