// How the browser asks a page's process a question of its own, out of the page's reach: a script in a world of its own, or a ping.
#include "webkit/page_script.h"

#include <memory>
#include <utility>

namespace kivo {

namespace {

struct Asked {
  std::function<void(const std::optional<std::string>&)> answered;
  GCancellable* gone;
};

// The answer reaches its asker unless the asker has gone.
void Tell(std::unique_ptr<Asked> asked, const std::optional<std::string>& answer) {
  if (!g_cancellable_is_cancelled(asked->gone)) asked->answered(answer);
  g_object_unref(asked->gone);
}

void OnAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<std::string> answer;
  if (value) {
    g_autofree char* text = jsc_value_to_string(value);
    if (text) answer = text;
    g_object_unref(value);
  }
  Tell(std::unique_ptr<Asked>(static_cast<Asked*>(data)), answer);
}

void OnPinged(GObject* source, GAsyncResult* result, gpointer data) {
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  Tell(std::unique_ptr<Asked>(static_cast<Asked*>(data)), std::nullopt);
}

}  // namespace

PageScript::~PageScript() {
  g_cancellable_cancel(gone_);
  g_object_unref(gone_);
}

void PageScript::Ask(const std::string& script, const char* world,
                     std::function<void(const std::optional<std::string>& answer)> answered) {
  auto* asked = new Asked{std::move(answered), G_CANCELLABLE(g_object_ref(gone_))};
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, world, nullptr, gone_, OnAnswered, asked);
}

// The engine asks the page's process whether Copy would do anything, on the process's main
// thread, as a script would be: a process whose page holds it up answers neither. A script
// world, once made, is made again in every page the process loads afterwards, which holds up
// each load by as much as a millisecond.
void PageScript::Ping(std::function<void()> answered) {
  auto* asked = new Asked{[answered = std::move(answered)](const auto&) { answered(); },
                          G_CANCELLABLE(g_object_ref(gone_))};
  webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, gone_, OnPinged, asked);
}

}  // namespace kivo
