// When a view is readied out of sight for the next window, and how a window takes it over.
#pragma once

#include <gtkmm/container.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kivo {

// The built-in home page loaded, and painted at the size the next window will give it, out of
// sight before a window asks for a view, so that the window shows its page as soon as it
// maps. One view waits at a time; one that no window takes over within its lifetime is let go
// with its web process, so an idle program holds no process it does not use.
class WarmView {
 public:
  class Handover;

  WarmView(WebKitWebContext* context, std::chrono::milliseconds lifetime);
  ~WarmView();
  WarmView(const WarmView&) = delete;
  WarmView& operator=(const WarmView&) = delete;

  // Starts a view on the home page unless one waits. Given the size in pixels the view will
  // have in its window, the view lays out and paints the page once at that size in a hidden
  // window. Asked again while a view waits, the view waits its whole lifetime again: the user
  // still means to open a window.
  void Prepare(int width, int height);

  // The waiting view, for a window's view to take over; null when none waits.
  std::unique_ptr<Handover> Take();

 private:
  void LetGo();

  WebKitWebContext* const context_;
  const std::chrono::milliseconds lifetime_;
  std::unique_ptr<Handover> waiting_;
  sigc::connection lifetime_end_;
};

// A warm view as a window's view takes it over: from then on the caller owns the engine's
// view, and this the hidden window the view painted in, until the view has moved out of it.
class WarmView::Handover {
 public:
  ~Handover();
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  WebKitWebView* view() const { return view_; }
  // Puts the view into `place`, its widget in the window: at once when it painted in no
  // hidden window, else as `place` is realized.
  void MoveInto(Gtk::Container& place);
  // Whether the first address asked of the view is its page's own, shown already or soon:
  // loading it again would blank it for a moment, or start its load over. Still loading, its
  // load goes on, and `replay` hears first what the engine told of that load before the
  // window's view listened; loaded, `shown` is told once the caller is back. Any later address
  // is the view's to load.
  bool Serves(const std::string& uri, const std::function<void(WebKitLoadEvent)>& replay,
              std::function<void()> shown);

 private:
  friend class WarmView;
  Handover(WebKitWebView* view, GtkWidget* hidden_window);
  void MoveOutOfHiding(Gtk::Container& place);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, Handover* self);

  WebKitWebView* const view_;
  GtkWidget* hidden_window_;
  std::vector<WebKitLoadEvent> load_news_;
  sigc::connection place_realized_;
  bool asked_ = false;       // an address has been asked of the view
  sigc::connection shown_;   // the page is about to be told as shown
};

}  // namespace kivo
