#pragma once

#include <gtkmm/label.h>
#include <sigc++/connection.h>

#include <string>

namespace kivo {

// Says a text to a screen reader at once, as a notification, and shows nothing on screen: for
// news that a sighted user reads in the status line as it comes, and that a screen reader
// would otherwise read only when asked for the status line.
class Announcer : public Gtk::Label {
 public:
  Announcer();
  ~Announcer() override;

  void Announce(const std::string& text);

 private:
  sigc::connection hiding_;
};

}  // namespace kivo
