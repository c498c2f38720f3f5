// How the browser asks a page's process a question of its own, in a script world out of the page's reach.
#include "webkit/page_script.h"

#include <memory>
#include <utility>

namespace kivo {

namespace {

struct Asked {
  std::function<void(const std::optional<std::string>&)> answered;
  GCancellable* gone;
};

void OnAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
  g_autoptr(GError) error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<std::string> answer;
  if (value) {
    g_autofree char* text = jsc_value_to_string(value);
    if (text) answer = text;
    g_object_unref(value);
  }
  if (!g_cancellable_is_cancelled(asked->gone)) asked->answered(answer);
  g_object_unref(asked->gone);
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

}  // namespace kivo
