#pragma once

// What the engine's parts share: the web context, the warm view, the downloads, the user's
// decisions about sites and the windows pages opened.
#include <webkit2/webkit2.h>

#include <chrono>

#include "webkit/downloads.h"
#include "webkit/engine.h"
#include "webkit/page_window.h"
#include "webkit/site_decisions.h"
#include "webkit/process_watch.h"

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
  const EngineSettings settings;
  // Made before the context, whose network process may start with it.
  ProcessWatch processes;
  WebKitWebContext* context = nullptr;
  // A view loading the home page before any window asks for one, and the timeout that lets it
  // go; see Warm.
  WebKitWebView* warm_view = nullptr;
  // The hidden window the warm view draws in, at the size it will have in the window that
  // takes it.
  GtkWidget* warm_window = nullptr;
  std::chrono::milliseconds warm_view_lifetime;
  guint warm_view_timeout = 0;
  Downloads downloads;
  SiteDecisions sites{context};
  // Last, so that they go first: their views need the rest.
  PageWindows page_windows;
};

}  // namespace kivo
