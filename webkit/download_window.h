// What a download's own window shows and offers while the file comes in and once it has ended.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/announcer.h"

namespace kivo {

// A size as people read it: "512 bytes", "1.5 KB", "12.3 MB".
std::string ReadableSize(std::uint64_t bytes);
// How long is left, rounded up: "5 s left", "3 min left", "2 h left".
std::string TimeLeft(std::chrono::seconds left);

// The small window of one download: its name, how far it has come, how fast, and Cancel; at
// the end where the file went (Open Folder) or why it failed.
class DownloadWindow : public Gtk::Window {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `cancel` runs when the user cancels the download, `closed` when the window goes; the pace
  // is read off `clock`.
  DownloadWindow(Gtk::Window* parent, const std::string& name, std::function<void()> cancel,
                 std::function<void()> closed, Clock clock = std::chrono::steady_clock::now);
  ~DownloadWindow() override {
    refresh_.disconnect();
    owner_active_.disconnect();
    owner_late_.disconnect();
  }

  // Shows the window, and to the front with the keyboard unless the user is typing elsewhere.
  void Appear();

  // `total` is 0 when the server named no length, or one that cannot be checked.
  void Progress(std::uint64_t done, std::uint64_t total, bool checkable = true);
  // `replaced` says where the file it replaced went, if any.
  void Saved(const std::string& path, const std::string& replaced = "");
  void Failed(const std::string& reason);

  // Control events
  void Cancel_Click();
  void OpenFolder_Click();
  void Close_Click();

  Gtk::Label Name;
  Gtk::ProgressBar Bar;
  Gtk::Label Amount;  // bytes done of the total
  Gtk::Label Pace;    // speed and time left, then where the file went or why it failed
  Gtk::Button Cancel{"Cancel"};
  Gtk::Button OpenFolder{"Open Folder"};
  Gtk::Button Close{"Close"};
  Announcer Notice;  // the end, said at once to a screen reader

 private:
  void ShowFigures();
  void Ended(const std::string& title, const std::string& words);

  std::function<void()> cancel_;
  std::function<void()> closed_;
  Clock clock_;
  std::string name_;
  std::string folder_;
  // When the first figures came, and how many bytes had come by then.
  std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> first_;
  std::uint64_t done_ = 0, total_ = 0;
  bool checkable_ = true;
  std::uint64_t pulsed_at_ = 0;  // the amount when the bar last moved, without a total
  sigc::connection refresh_;  // the figures' next writing
  // The window waits to come up until its owner has the keyboard back from the save dialog.
  sigc::connection owner_active_, owner_late_;
  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::ButtonBox buttons_;
};

}  // namespace kivo
