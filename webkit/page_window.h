// How a window a page opened for the user's click shows its page and closes.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <sigc++/connection.h>

#include <list>
#include <memory>
#include <set>
#include <string>

#include "platform/announcer.h"

namespace kivo {

class PageWindows;
class WebKitView;

// A window a page opened for itself (window.open, a link or a form with a target), as a
// system browser control opens one: the page under a line that always shows its real address,
// so that it cannot pass for another site, with the page's own keys and the same questions as
// in a browser window. The engine keeps it related to the page that opened it, so the two can
// talk (window.opener, postMessage). Its close box and the page's own window.close() close it.
class PageWindow : public Gtk::Window {
 public:
  PageWindow(PageWindows& owner, std::unique_ptr<WebKitView> view);
  ~PageWindow() override;

  WebKitWebView* EngineView() const;
  bool PageDialogOpen() const;
  // The address the line above the page shows.
  std::string AddressText() const { return address_.get_text(); }

  // The engine has the page's wishes for the window's size: the window shows.
  void WebView_ReadyToShow();
  // The page's own window.close().
  void WebView_Close();
  // The page's title or address changed.
  void WebView_TitleChange();
  bool Form_QueryUnload(GdkEventAny*);

 private:

  PageWindows& owner_;
  const std::unique_ptr<WebKitView> view_;
  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box top_;
  Gtk::Entry address_;  // the page's real address, read-only
  Announcer notice_;    // how a load ended, said at once to a screen reader; beside the address, it takes no room
};

// The page windows of the program, each from the moment a page asks for it until it closes.
class PageWindows {
 public:
  PageWindows();
  ~PageWindows();
  PageWindows(const PageWindows&) = delete;
  PageWindows& operator=(const PageWindows&) = delete;

  // A window for `view`, a new page related to the page that asked; it shows once the
  // engine is ready.
  PageWindow& Open(std::unique_ptr<WebKitView> view);
  // The window goes once the signal that closed it has returned.
  void Close(PageWindow& window);
  const std::list<std::unique_ptr<PageWindow>>& Windows() const { return windows_; }
  // A page in one of them has a dialog open: its process waits for the user.
  bool AnyAsking() const;

 private:
  std::list<std::unique_ptr<PageWindow>> windows_;
  std::set<PageWindow*> closed_;  // to go once the signals that closed them have returned
  sigc::connection tidying_;
};

}  // namespace kivo
