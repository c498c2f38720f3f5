#pragma once

#include <gtkmm/widget.h>
#include <sigc++/signal.h>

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

  // Size in twips; the top-left corner stays put and a negative size shows as 0.
  virtual void SetWidth(float twips) = 0;
  virtual void SetHeight(float twips) = 0;
  virtual float Width() const = 0;
  virtual float Height() const = 0;

  sigc::signal<void(const std::string&)> StatusTextChange;
  sigc::signal<void(std::int32_t progress, std::int32_t progress_max)> ProgressChange;
};

}  // namespace kivo
