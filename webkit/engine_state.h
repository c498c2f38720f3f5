#pragma once

// What the engine's parts share: the web context, the warm view, the downloads and the
// user's decisions about untrusted certificates.
#include <webkit2/webkit2.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "webkit/downloads.h"
#include "webkit/engine.h"

namespace kivo {

struct WebEngine::State {
  State(Prompter& prompter, const EngineSettings& settings);
  ~State();

  // The warm view and the hidden window it drew in: the caller owns both. Either may be null.
  struct WarmView {
    WebKitWebView* view = nullptr;
    GtkWidget* window = nullptr;
  };
  WarmView TakeWarmView();

  Prompter& prompter;
  WebKitWebContext* context = nullptr;
  // A view loading the home page before any window asks for one, and the timeout that lets it
  // go; see Warm.
  WebKitWebView* warm_view = nullptr;
  // The hidden window the warm view draws in, at the size it will have in the window that
  // takes it.
  GtkWidget* warm_window = nullptr;
  std::chrono::milliseconds warm_view_lifetime;
  std::chrono::milliseconds close_wait;
  guint warm_view_timeout = 0;
  Downloads downloads;
  // Hosts whose untrusted certificate the user refused while the program runs. One the user
  // allowed is the context's to remember.
  std::set<std::string> certificates_refused;
  // What the user allowed or refused each site (location, notifications...) while the
  // program runs; never stored.
  std::map<std::pair<std::string, std::string>, bool> permissions;
};

}  // namespace kivo
