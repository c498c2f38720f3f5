// How the browser asks a page's process a question of its own, in a script world out of the page's reach.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace kivo {

// Runs `script` in the page's process, in the world `world` the page's scripts cannot reach.
// `answered` gets the script's value as text, or nothing where none came (the page went, or
// the process ended), unless `gone` was cancelled first: the asker has gone.
void AskPage(WebKitWebView* view, const std::string& script, const char* world, GCancellable* gone,
             std::function<void(const std::optional<std::string>& answer)> answered);

}  // namespace kivo
