// What the engine's parts share: the web context, the warm view, the downloads, site decisions, page windows.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "webkit/downloads.h"
#include "webkit/engine.h"
#include "webkit/page_window.h"
#include "webkit/site_decisions.h"
#include "webkit/process_watch.h"
#include "webkit/warm_view.h"

namespace kivo {

struct WebEngine::State {
  State(Prompter& prompter, const EngineSettings& settings);
  ~State();

  Prompter& prompter;
  const EngineSettings settings;
  // Where a cookie file the engine could not have read went, before the context opens its
  // place anew.
  const std::optional<std::string> cookies_set_aside;
  // Made before the context, whose network process may start with it.
  ProcessWatch processes;
  WebKitWebContext* context = nullptr;
  WarmView warm{context, settings.warm_view_lifetime};  // the next window's view, readied
  Downloads downloads;
  SiteDecisions sites{context};
  // Last, so that they go first: their views need the rest.
  PageWindows page_windows;
};

}  // namespace kivo
