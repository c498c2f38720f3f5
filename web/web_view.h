#pragma once

#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "web/page_keys.h"

namespace kivo {

// What a web view refuses, such as going back with no earlier page.
class WebViewRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The web view a browser window embeds: it fetches, shows and keeps the history of pages.
// Operations are called and events raised on the user-interface thread.
class WebView {
 public:
  virtual ~WebView() = default;

  // The page's own widget: it takes the focus and the page's input.
  virtual Gtk::Widget& widget() = 0;
  // The widget the window places, sizes and shows: the page's widget or one that holds it.
  virtual Gtk::Widget& area() { return widget(); }

  // Returns at once; loading is reported through the two events.
  virtual void Navigate(const std::string& address) = 0;
  // Throw WebViewRefused when there is no earlier or later page.
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
  virtual std::string LocationURL() const = 0;
  virtual bool Loading() const = 0;

  // The page commands the view carries out by itself.
  // Asks for a text and shows its matches in the page.
  virtual void Find() = 0;
  // Next and previous match of the last search; nothing when there was none.
  virtual void FindNext() = 0;
  virtual void FindPrevious() = 0;
  // The page's zoom level, 1 for 100 %; it stays for the view's later pages.
  virtual double ZoomLevel() const = 0;
  virtual void SetZoomLevel(double level) = 0;
  // The desktop's print dialog for the page.
  virtual void Print() = 0;
  // A text cursor in the page, moved by the arrow keys, for reading it by keyboard; on or off.
  virtual void ToggleCaretBrowsing() = 0;

  // Whether the page's process is there and answering: only then does the page take or leave
  // the keys it is given. A page whose process has ended, or hangs, takes none: the view runs
  // the commands of its keys at once, so that F5 brings it back.
  virtual bool PageAnswers() const { return true; }

  // The window is about to close: the page may ask its user first ("leave this page?").
  // CloseAllowed follows when the page lets the window go, at once or later; never when the
  // user keeps the page.
  virtual void TryClose() { CloseAllowed.emit(); }

  // Carries out a page command: Back and Forward silently do nothing where there is no page
  // to go to, Stop only stops a load under way.
  void RunPageCommand(PageCommand command);

  // Size in twips, kept as set; the top-left corner stays put. The window gives the widget
  // the part of that rectangle that lies inside its client area.
  virtual void SetWidth(float twips) { width_ = twips; }
  virtual void SetHeight(float twips) { height_ = twips; }
  // A negative size shows as 0.
  float Width() const { return std::max(width_, 0.0f); }
  float Height() const { return std::max(height_, 0.0f); }

  sigc::signal<void(const std::string&)> StatusTextChange;
  // Of the status texts, those a user who cannot see the status line should hear at once.
  sigc::signal<void(const std::string&)> StatusNotice;
  sigc::signal<void(std::int32_t progress, std::int32_t progress_max)> ProgressChange;
  sigc::signal<void()> CloseAllowed;
  // The page went to full screen (true) or left it (false); `site` names the page that went
  // there as its user knows it (its host, and its port if any), empty when it has no host or
  // when the page leaves.
  sigc::signal<void(bool full_screen, const std::string& site)> FullScreenChange;
  // The page's title, "" for none.
  sigc::signal<void(const std::string&)> TitleChange;
  // A zoom command of the user's set the page's zoom level to this, 1 for 100 %.
  sigc::signal<void(double)> ZoomChange;

 protected:
  // Lets the keys the page leaves alone, the mouse's back and forward buttons and Ctrl+wheel
  // over the page run their page commands. Views call it for their widget.
  void ConnectPageInput(Gtk::Widget& page);

 private:
  // Runs the command if there is one; whether there was.
  bool RunIfAny(std::optional<PageCommand> command);
  void Zoom(double level);

  float width_ = 0;
  float height_ = 0;
};

}  // namespace kivo
