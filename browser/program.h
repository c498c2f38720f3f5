#pragma once

#include <gtkmm/application.h>
#include <sigc++/connection.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "web/web_view.h"
#include "platform/prompts.h"

namespace kivo {

class Form1;
class Form2;
class Form3;

// What a program is built from; tests pass a fake web view, scripted boxes and a folder of
// their own.
struct ProgramSetup {
  std::function<std::unique_ptr<WebView>()> make_web_view;
  Prompter& prompter;
  std::string favourites_folder;
  // Keeps the program running while one of its windows is open; may be null in tests.
  Glib::RefPtr<Gtk::Application> application;
  // Starts a web view's work for a window the user is about to open, at the size in pixels
  // its engine widget will have there (0 when not known); may be empty.
  std::function<void(int width, int height)> warm_web_view = {};
  // Whether downloads are under way, and cancels them; may be empty.
  std::function<bool()> downloads_running = {};
  std::function<void()> cancel_downloads = {};
  // What the start found and mended that the user should hear of (the engine's start notice):
  // said once, in a message box over the primary window as it comes up. Empty for nothing.
  std::string start_notice = {};
};

// The program-wide record: the browser windows, which of them is the primary one, and the
// one colour dialog and the one favourites dialog.
class Program {
 public:
  explicit Program(ProgramSetup setup);
  ~Program();

  // Creates and shows the primary browser window.
  Form1& OpenPrimaryWindow();
  // Creates and shows a further browser window.
  Form1& OpenBrowserWindow();
  // The user may be about to open a browser window (the pointer is on New, the File menu is
  // open, Ctrl is down): let its web view start early.
  void WarmWebView() const;
  // The last browser window is closing: downloads under way end with it once the user agrees.
  // Whether the window may close.
  bool MayEndDownloads(Gtk::Window& last) const;
  // The primary window while it is open, else null.
  Form1* Primary() const { return primary_; }

  // Show the dialog, or bring it to the front when it is open already.
  void ShowColourDialog();
  void ShowFavouritesDialog();
  Form2* ColourDialog() const { return colour_dialog_.get(); }
  Form3* FavouritesDialog() const { return favourites_dialog_.get(); }

  Prompter& prompter() const { return setup_.prompter; }
  const std::string& favourites_folder() const { return setup_.favourites_folder; }
  std::size_t OpenBrowserWindows() const { return windows_.size(); }
  // The open browser windows, oldest first.
  std::vector<Form1*> BrowserWindows() const;

 private:
  // Lets the application keep the program running while the window is open; `closed` runs
  // when it closes and hands the window back for deletion.
  void Adopt(Gtk::Window& window, std::function<std::unique_ptr<Gtk::Window>()> closed);

  template <typename Dialog, typename Make>
  void ShowSingle(std::unique_ptr<Dialog>& slot, Make make);

  ProgramSetup setup_;
  std::list<std::unique_ptr<Form1>> windows_;
  Form1* primary_ = nullptr;
  sigc::connection start_notice_due_;
  std::unique_ptr<Form2> colour_dialog_;
  std::unique_ptr<Form3> favourites_dialog_;
};

}  // namespace kivo
