#pragma once

#include <chrono>
#include <memory>

#include "web/web_view.h"
#include "platform/prompts.h"

namespace kivo {

// The program's web engine on WebKitGTK: its own web context (the web process sandbox on, the
// built-in pages under the "kivo" scheme), its downloads and what the user has decided about
// untrusted certificates while the program runs. Made once and handed to the views; it must
// outlive them. Questions and save dialogs go through `prompter`.
class WebEngine {
 public:
  // How long a warm view waits for a window to take it over before it is let go.
  static constexpr std::chrono::milliseconds kWarmViewLifetime{5000};

  explicit WebEngine(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime = kWarmViewLifetime);
  ~WebEngine();
  WebEngine(const WebEngine&) = delete;
  WebEngine& operator=(const WebEngine&) = delete;

  // Starts a web process and loads the built-in home page out of sight, so the next browser
  // window finds it ready: the next view made is this very view, its page loaded. Given the
  // size (in pixels) the view will have in that window, the view lays out and paints the
  // page once at that size in a hidden window, so the window shows it as soon as it maps.
  // Does nothing while a warm view waits; one no view takes over within its lifetime is let
  // go, with its process, so an idle program holds no process it does not use.
  void Warm(int width = 0, int height = 0);

  // A web view of this engine with a web process of its own, or the warm view.
  std::unique_ptr<WebView> MakeView();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kivo
