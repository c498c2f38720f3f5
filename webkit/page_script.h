// How the browser asks a page's process a question of its own, out of the page's reach: a script in a world of its own, or a ping.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace kivo {

// The questions one asker puts to a view's page process. An answer that comes after the asker
// has gone is dropped.
class PageScript {
 public:
  explicit PageScript(WebKitWebView* view) : view_(view) {}
  ~PageScript();
  PageScript(const PageScript&) = delete;
  PageScript& operator=(const PageScript&) = delete;

  // Runs `script` in the page's process, in the world `world` the page's scripts cannot
  // reach. `answered` gets the script's value as text, or nothing where none came (the page
  // went, or its process ended).
  void Ask(const std::string& script, const char* world,
           std::function<void(const std::optional<std::string>& answer)> answered);
  // Asks the page's process for an answer that needs no script: `answered` runs once the
  // process answers, or has ended.
  void Ping(std::function<void()> answered);

 private:
  WebKitWebView* const view_;
  GCancellable* gone_ = g_cancellable_new();  // cancelled as the asker goes
};

}  // namespace kivo
