#include "webkit/engine.h"

#include <utility>

#include "web/addresses.h"
#include "webkit/engine_state.h"
#include "webkit/pages.h"
#include "webkit/view.h"

namespace kivo {

namespace {

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, WebEngine::State* engine) {
  engine->downloads.Start(download);
}

void Destroy(WebKitWebView* view) {
  if (!view) return;
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

}  // namespace

WebEngine::State::State(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime)
    : prompter(prompter),
      context(webkit_web_context_new()),
      warm_view_lifetime(warm_view_lifetime),
      downloads(prompter) {
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "kivo", ServeBuiltInPage, nullptr, nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

WebEngine::State::~State() {
  g_signal_handlers_disconnect_by_data(context, this);
  Destroy(TakeWarmView());
  g_object_unref(context);
}

WebKitWebView* WebEngine::State::TakeWarmView() {
  if (warm_view_timeout) g_source_remove(warm_view_timeout);
  warm_view_timeout = 0;
  if (warm_window) {
    gtk_container_remove(GTK_CONTAINER(warm_window), GTK_WIDGET(warm_view));
    gtk_widget_destroy(std::exchange(warm_window, nullptr));
  }
  return std::exchange(warm_view, nullptr);
}

WebEngine::WebEngine(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime)
    : state_(std::make_unique<State>(prompter, warm_view_lifetime)) {}
WebEngine::~WebEngine() = default;

void WebEngine::Warm(int width, int height) {
  if (state_->warm_view) return;
  state_->warm_view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(state_->context)));
  if (width > 0 && height > 0) {
    state_->warm_window = gtk_offscreen_window_new();
    gtk_widget_set_size_request(GTK_WIDGET(state_->warm_view), width, height);
    gtk_container_add(GTK_CONTAINER(state_->warm_window), GTK_WIDGET(state_->warm_view));
    gtk_widget_show_all(state_->warm_window);
  }
  webkit_web_view_load_uri(state_->warm_view, kProductHomepage);
  state_->warm_view_timeout = g_timeout_add(
      static_cast<guint>(state_->warm_view_lifetime.count()),
      [](gpointer state) -> gboolean {
        auto* engine = static_cast<State*>(state);
        engine->warm_view_timeout = 0;  // GLib removes the source as this returns
        Destroy(engine->TakeWarmView());
        return G_SOURCE_REMOVE;
      },
      state_.get());
}

std::unique_ptr<WebView> WebEngine::MakeView() {
  return std::make_unique<WebKitView>(*state_, state_->TakeWarmView());
}

}  // namespace kivo
