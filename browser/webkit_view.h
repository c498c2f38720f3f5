#pragma once

#include <memory>

#include "browser/web_view.h"

namespace kivo {

// Prepares the program's web engine: switches the web process sandbox on and serves the
// built-in pages under the "kivo" scheme. Must run before the first view exists; later
// calls do nothing.
void StartWebEngine();

// Starts a web process and loads the built-in home page out of sight, so the first browser
// window finds the engine warm. The first view made afterwards takes that process over.
void WarmWebEngine();

// A web view on WebKitGTK.
std::unique_ptr<WebView> MakeWebKitView();

}  // namespace kivo
