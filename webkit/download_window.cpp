// What a download's own window shows and offers while the file comes in and once it has ended.
#include "webkit/download_window.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <giomm/appinfo.h>
#include <giomm/file.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>

#include <cmath>
#include <cstdio>

#include "platform/placement.h"

namespace kivo {

namespace {

// Often enough to look alive, seldom enough not to cost the download its speed.
constexpr std::chrono::milliseconds kRefresh{250};

// How long a window waits for its owner to have the keyboard back from the save dialog.
constexpr std::chrono::milliseconds kOwnerWait{500};

// The program's window that has the keyboard, if any.
Gtk::Window* ActiveWindow() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->is_active()) return window;
  }
  return nullptr;
}

// The save dialog has the keyboard still, though it has been answered.
bool SaveDialogActive() {
  Gtk::Window* active = ActiveWindow();
  return active && GTK_IS_FILE_CHOOSER(active->gobj());
}

// The window that has the keyboard has it in a text box, the address box for one: what the
// user types there must not go to a window that comes up meanwhile. The save dialog that gave
// the download its place is on its way out.
bool UserTypes() {
  Gtk::Window* active = ActiveWindow();
  return active && !GTK_IS_FILE_CHOOSER(active->gobj()) && active->get_focus() &&
         GTK_IS_EDITABLE(active->get_focus()->gobj());
}

}  // namespace

std::string ReadableSize(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  while (size >= 999.95 && unit + 1 < std::size(units)) {
    size /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
  return text;
}

std::string TimeLeft(std::chrono::seconds left) {
  const auto seconds = std::max<std::int64_t>(left.count(), 1);
  if (seconds < 60) return std::to_string(seconds) + " s left";
  if (seconds < 3600) return std::to_string((seconds + 59) / 60) + " min left";
  return std::to_string((seconds + 3599) / 3600) + " h left";
}

DownloadWindow::DownloadWindow(Gtk::Window* parent, const std::string& name, std::function<void()> cancel,
                               std::function<void()> closed, Clock clock)
    : cancel_(std::move(cancel)), closed_(std::move(closed)), clock_(std::move(clock)), name_(name) {
  set_title("Downloading " + name);
  // A screen reader names it a dialog as it opens, and reads its labels with it.
  get_accessible()->set_role(Atk::ROLE_DIALOG);
  if (parent) PlaceOverOwner(*this, *parent);
  set_default_size(420, -1);
  set_resizable(false);
  frame_.set_border_width(12);
  for (Gtk::Label* label : {&Name, &Amount, &Pace}) {
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    label->set_max_width_chars(50);
  }
  Name.set_text(name);
  Amount.set_text("Starting...");
  Bar.set_pulse_step(0.1);
  Bar.get_accessible()->set_name("Download progress");
  buttons_.set_layout(Gtk::BUTTONBOX_END);
  buttons_.set_spacing(6);
  for (Gtk::Button* button : {&OpenFolder, &Close, &Cancel}) buttons_.pack_start(*button);
  // Beside the buttons it takes no room of its own.
  buttons_.pack_start(Notice);
  buttons_.set_child_secondary(Notice);
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&Name, &Bar, &Amount, &Pace, &buttons_}) {
    frame_.pack_start(*part, Gtk::PACK_SHRINK);
  }
  add(frame_);
  frame_.show_all();
  OpenFolder.hide();
  Close.hide();

  Cancel.signal_clicked().connect(sigc::mem_fun(*this, &DownloadWindow::Cancel_Click));
  OpenFolder.signal_clicked().connect(sigc::mem_fun(*this, &DownloadWindow::OpenFolder_Click));
  Close.signal_clicked().connect(sigc::mem_fun(*this, &DownloadWindow::Close_Click));
  // Escape cancels a download under way and closes the window of one that has ended.
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Escape) return false;
        (Cancel.get_visible() ? Cancel : Close).clicked();
        return true;
      },
      false);
  // Closing the window of a download under way only puts it out of sight: it comes back when
  // the download ends.
  signal_delete_event().connect([this](GdkEventAny*) {
    if (Cancel.get_visible()) {
      hide();
    } else {
      Close_Click();
    }
    return true;
  });
}

void DownloadWindow::Progress(std::uint64_t done, std::uint64_t total, bool checkable) {
  if (!first_) first_.emplace(clock_(), done);
  done_ = done;
  total_ = total;
  checkable_ = checkable;
  // The figures are written a few times a second until the download ends, the pace falling
  // while nothing comes.
  if (!refresh_.connected()) {
    ShowFigures();
    refresh_ = Glib::signal_timeout().connect(
        [this] {
          ShowFigures();
          return true;
        },
        kRefresh.count());
  }
}

void DownloadWindow::ShowFigures() {
  const std::uint64_t done = done_, total = total_;
  // The pace counts from the window's first figure, and after a second of them: what came
  // while the user chose where to save it came at no pace anyone saw.
  const double seconds = std::chrono::duration<double>(clock_() - first_->first).count();
  const double speed = seconds >= 1 ? static_cast<double>(done - first_->second) / seconds : 0;
  const std::string rate = seconds >= 1 ? ReadableSize(static_cast<std::uint64_t>(speed)) + "/s" : "";
  if (total == 0) {
    // The bar moves while bytes come, and stands while none do.
    if (done != pulsed_at_) Bar.pulse();
    pulsed_at_ = done;
    Amount.set_text(ReadableSize(done) + (checkable_ ? "" : "; its length cannot be checked"));
    Pace.set_text(rate);
    return;
  }
  Bar.set_fraction(std::min(1.0, static_cast<double>(done) / total));
  Amount.set_text(ReadableSize(done) + " of " + ReadableSize(total));
  const auto left = speed > 0 ? std::chrono::seconds(static_cast<std::int64_t>(std::ceil((total - done) / speed)))
                              : std::chrono::seconds(0);
  Pace.set_text(rate + (speed > 0 ? ", " + TimeLeft(left) : ""));
}

void DownloadWindow::Saved(const std::string& path, const std::string& replaced) {
  folder_ = Glib::path_get_dirname(path);
  Ended("Saved " + name_, "Saved to " + path + (replaced.empty() ? "" : "\n" + replaced));
  Bar.set_fraction(1.0);
  OpenFolder.show();
}

void DownloadWindow::Failed(const std::string& reason) { Ended("Could not save " + name_, "Not saved: " + reason); }

void DownloadWindow::Ended(const std::string& title, const std::string& words) {
  // The last figures may still wait for their turn.
  if (refresh_.connected()) ShowFigures();
  refresh_.disconnect();
  set_title(title);
  Pace.set_text(words);
  Pace.set_ellipsize(Pango::ELLIPSIZE_NONE);
  Pace.set_line_wrap(true);
  Pace.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  Cancel.hide();
  Close.show();
  Close.grab_focus();
  Appear();
  // Whether or not the window had the focus, the end is news.
  Notice.Announce(title + ". " + Amount.get_text() + ". " + words);
}

// The save dialog that gave the place has just gone, and the window manager hands the keyboard
// back to its owner: a window that came up before that would be activated, lose the keyboard to
// the owner and perhaps get it back, each of which a screen reader announces. It comes up once
// the owner has the keyboard again, or after a moment should the desktop give it elsewhere.
void DownloadWindow::Appear() {
  Gtk::Window* owner = get_transient_for();
  // Called again while it waits (the download ended meanwhile), it waits once.
  owner_active_.disconnect();
  owner_late_.disconnect();
  if (owner && !owner->is_active() && SaveDialogActive()) {
    const auto appear = [this] {
      owner_active_.disconnect();
      owner_late_.disconnect();
      Appear();
    };
    owner_active_ = owner->property_is_active().signal_changed().connect([owner, appear] {
      if (owner->is_active()) appear();
    });
    owner_late_ = Glib::signal_timeout().connect(
        [appear] {
          appear();
          return false;
        },
        kOwnerWait.count());
    return;
  }
  const bool typing = UserTypes();
  set_focus_on_map(!typing);
  if (!typing) return present();
  show();
}

void DownloadWindow::Cancel_Click() { cancel_(); }

void DownloadWindow::OpenFolder_Click() {
  try {
    Gio::AppInfo::launch_default_for_uri(Gio::File::create_for_path(folder_)->get_uri());
  } catch (const Glib::Error& error) {
    // Where the file is stays in sight: the user finds it by other means.
    Pace.set_text(Pace.get_text() + "\nThe folder could not be opened: " + error.what());
    OpenFolder.hide();
    Close.grab_focus();
  }
}

void DownloadWindow::Close_Click() {
  hide();
  closed_();
}

}  // namespace kivo
