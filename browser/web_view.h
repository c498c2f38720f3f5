#pragma once

#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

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

  // The widget to place in the window.
  virtual Gtk::Widget& widget() = 0;

  // Returns at once; loading is reported through the two events.
  virtual void Navigate(const std::string& address) = 0;
  // Throw WebViewRefused when there is no earlier or later page.
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
  virtual std::string LocationURL() const = 0;

  // Size in twips, kept as set; the top-left corner stays put. The window gives the widget
  // the part of that rectangle that lies inside its client area.
  virtual void SetWidth(float twips) { width_ = twips; }
  virtual void SetHeight(float twips) { height_ = twips; }
  // A negative size shows as 0.
  float Width() const { return std::max(width_, 0.0f); }
  float Height() const { return std::max(height_, 0.0f); }

  sigc::signal<void(const std::string&)> StatusTextChange;
  sigc::signal<void(std::int32_t progress, std::int32_t progress_max)> ProgressChange;

 private:
  float width_ = 0;
  float height_ = 0;
};

}  // namespace kivo
