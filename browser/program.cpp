#include "browser/program.h"

#include <glibmm/main.h>

#include <utility>

#include "browser/browser_window.h"
#include "colours/colour_dialog.h"
#include "favourites/favourites_dialog.h"
#include "favourites/leftovers.h"

namespace kivo {

// A save the program's end cut short (a crash, a kill) leaves a temporary in the favourites
// folder, which the list would never show: it goes as the program starts.
Program::Program(ProgramSetup setup) : setup_(std::move(setup)) {
  ClearFavouriteLeftovers(setup_.favourites_folder, std::chrono::system_clock::now());
}

Program::~Program() { start_notice_due_.disconnect(); }

void Program::Adopt(Gtk::Window& window, std::function<std::unique_ptr<Gtk::Window>()> closed) {
  if (setup_.application) setup_.application->add_window(window);
  window.signal_hide().connect([closed = std::move(closed)] {
    // GTK is still inside the window's hide: delete it once that has run to its end.
    Gtk::Window* retired = closed().release();
    if (retired) Glib::signal_idle().connect_once([retired] { delete retired; });
  });
}

Form1& Program::OpenBrowserWindow() {
  Form1* window = windows_.emplace_back(std::make_unique<Form1>(*this, setup_.make_web_view())).get();
  Adopt(*window, [this, window]() -> std::unique_ptr<Gtk::Window> {
    if (primary_ == window) {
      primary_ = nullptr;
      // The dialogs act on the primary window alone: they say it has gone.
      if (colour_dialog_) colour_dialog_->PrimaryWindowClosed();
      if (favourites_dialog_) favourites_dialog_->PrimaryWindowClosed();
    }
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->get() != window) continue;
      // Ownership leaves the list before the erase, which would otherwise destroy the window
      // inside its own hide signal.
      std::unique_ptr<Gtk::Window> closed = std::move(*it);
      windows_.erase(it);
      return closed;
    }
    // A window that hides again before its deletion is no longer listed; null keeps it from being
    // deleted twice.
    return nullptr;
  });
  window->show();
  return *window;
}

void Program::WarmWebView() const {
  if (!setup_.warm_web_view) return;
  // A new window opens maximised, its page area as large as a maximised window's.
  std::pair<int, int> size{0, 0};
  for (const auto& window : windows_) {
    // The last window with a known size wins: (0, 0), (1900, 900), (0, 0) gives 1900 by 900, and
    // no such window leaves 0 by 0.
    if (const auto maximised = window->WebViewSizeWhenMaximised(); maximised.first > 0) size = maximised;
  }
  setup_.warm_web_view(size.first, size.second);
}

bool Program::MayEndDownloads(Gtk::Window& last) const {
  if (!setup_.downloads_running || !setup_.downloads_running()) return true;
  const Answer answer = prompter().MessageBox(
      &last, {"Downloads are still under way. Closing this window cancels them. Close it anyway?", "",
              MessageButtons::YesNo, MessageIcon::Warning, Answer::No});
  // Any answer but Yes keeps the window open and the downloads running.
  if (answer != Answer::Yes) return false;
  setup_.cancel_downloads();
  return true;
}

std::vector<Form1*> Program::BrowserWindows() const {
  std::vector<Form1*> windows;
  for (const auto& window : windows_) windows.push_back(window.get());
  return windows;
}

Form1& Program::OpenPrimaryWindow() {
  Form1& window = OpenBrowserWindow();
  primary_ = &window;
  // Once the window is up, so that the box comes over it and the start goes on meanwhile.
  if (!setup_.start_notice.empty()) {
    start_notice_due_ = Glib::signal_idle().connect([this, notice = std::exchange(setup_.start_notice, "")] {
      prompter().MessageBox(primary_, {notice, "", MessageButtons::Ok, MessageIcon::Warning});
      return false;
    });
  }
  return window;
}

template <typename Dialog, typename Make>
void Program::ShowSingle(std::unique_ptr<Dialog>& slot, Make make) {
  if (slot) {
    slot->present();
    return;
  }
  slot = make();
  Dialog* dialog = slot.get();
  // The slot is captured by reference, so it must be a member that outlives the dialog, not a
  // local.
  Adopt(*dialog, [&slot, dialog]() -> std::unique_ptr<Gtk::Window> {
    if (slot.get() != dialog) return nullptr;
    // Moving out leaves the slot null, so the next call builds a new dialog.
    return std::move(slot);
  });
  dialog->show();
}

void Program::ShowColourDialog() {
  ShowSingle(colour_dialog_,
             [this] { return std::make_unique<Form2>([this]() -> ColourTarget* { return primary_; }); });
}

void Program::ShowFavouritesDialog() {
  ShowSingle(favourites_dialog_, [this] {
    return std::make_unique<Form3>([this]() -> FavouritesTarget* { return primary_; }, prompter(),
                                   favourites_folder());
  });
}

}  // namespace kivo
