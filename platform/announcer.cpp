#include "platform/announcer.h"

#include <glibmm/main.h>

namespace kivo {

namespace {

// Long enough for a screen reader to read what it is asked to; it reads the text from the
// object, which stays, hidden, until the next announcement.
constexpr unsigned kShownFor = 1000;

}  // namespace

Announcer::Announcer() {
  set_no_show_all();
  get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
}

Announcer::~Announcer() { hiding_.disconnect(); }

// A notification is read as it comes into sight, its text being its name: the label itself
// stays empty, and takes no room.
void Announcer::Announce(const std::string& text) {
  hiding_.disconnect();
  hide();
  get_accessible()->set_name(text);
  show();
  hiding_ = Glib::signal_timeout().connect(
      [this] {
        hide();
        return false;
      },
      kShownFor);
}

}  // namespace kivo
