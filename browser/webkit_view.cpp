#include "browser/webkit_view.h"

#include <gio/gio.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <array>
#include <string_view>
#include <sys/stat.h>

#include "browser/address.h"
#include "platform/twips.h"

namespace kivo {

namespace {

constexpr std::int32_t kProgressScale = 10000;
constexpr const char* kHomePage = "about:blank";

struct BuiltInPage {
  std::string_view path;
  const char* resource;
  const char* mime_type;
};

constexpr std::array<BuiltInPage, 2> kBuiltInPages{{
    {"home", "/org/kivo/browser/pages/home.html", "text/html"},
    {"logo", "/org/kivo/browser/icons/kivo-browser-128.png", "image/png"},
}};

void ServeBuiltInPage(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  for (const BuiltInPage& page : kBuiltInPages) {
    if (path && page.path == path) {
      GBytes* bytes = g_resources_lookup_data(page.resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
      if (!bytes) break;
      GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
      webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                       page.mime_type);
      g_object_unref(stream);
      g_bytes_unref(bytes);
      return;
    }
  }
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No built-in page \"%s\"", path ? path : "");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A view loading the home page before any window asks for one; see WarmWebEngine.
WebKitWebView* warm_view = nullptr;
// Each window's view has a web process of its own, so that a window's memory goes when it
// closes and one page's crash leaves the other windows alone. Only the first view takes over
// the warm view's process.
WebKitWebView* NewView() {
  GtkWidget* view = warm_view ? webkit_web_view_new_with_related_view(warm_view) : webkit_web_view_new();
  return WEBKIT_WEB_VIEW(g_object_ref_sink(view));
}

class WebKitView : public WebView {
 public:
  WebKitView() {
    StartWebEngine();
    view_ = NewView();
    if (warm_view) {
      // The warm view has done its work once its process is shared with this one.
      gtk_widget_destroy(GTK_WIDGET(warm_view));
      g_object_unref(warm_view);
      warm_view = nullptr;
    }
    widget_ = Glib::wrap(GTK_WIDGET(view_));
    g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUri), this);
    g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
    g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  }

  ~WebKitView() override {
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
  }

  Gtk::Widget& widget() override { return *widget_; }

  void Navigate(const std::string& address) override {
    if (auto uri = LoadableAddress(address, IsFile)) webkit_web_view_load_uri(view_, uri->c_str());
  }

  void GoBack() override {
    if (!webkit_web_view_can_go_back(view_)) throw WebViewRefused("There is no earlier page.");
    webkit_web_view_go_back(view_);
  }

  void GoForward() override {
    if (!webkit_web_view_can_go_forward(view_)) throw WebViewRefused("There is no later page.");
    webkit_web_view_go_forward(view_);
  }

  void GoHome() override { webkit_web_view_load_uri(view_, kHomePage); }
  void Stop() override { webkit_web_view_stop_loading(view_); }
  void Refresh() override {
    // After its web process has ended the view would reload an older page: load the last
    // address shown instead.
    if (process_ended_ && !location_.empty()) {
      webkit_web_view_load_uri(view_, location_.c_str());
    } else {
      webkit_web_view_reload(view_);
    }
  }
  std::string LocationURL() const override { return location_; }

  void SetWidth(float twips) override {
    width_ = twips;
    Resize();
  }
  void SetHeight(float twips) override {
    height_ = twips;
    Resize();
  }
  float Width() const override { return width_ < 0 ? 0 : width_; }
  float Height() const override { return height_ < 0 ? 0 : height_; }

 private:
  void Resize() { widget_->set_size_request(ToPixels(Width()), ToPixels(Height())); }

  void SetStatus(std::string text) {
    status_ = std::move(text);
    StatusTextChange.emit(status_);
  }

  static void OnUri(WebKitWebView* view, GParamSpec*, WebKitView* self) {
    // While a web process restarts WebKit reports no address; keep the last one known.
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;
    self->location_ = uri;
    self->StatusTextChange.emit(self->status_);
  }

  static void OnProgress(WebKitWebView* view, GParamSpec*, WebKitView* self) {
    const double progress = webkit_web_view_get_estimated_load_progress(view);
    self->ProgressChange.emit(static_cast<std::int32_t>(progress * kProgressScale), kProgressScale);
  }

  // Notes where a page navigation goes: when a link is followed, the view still names the
  // page being left as its load starts.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 WebKitView* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      self->opening_ = uri ? uri : "";
    }
    return FALSE;  // WebKit decides as it always does
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitView* self) {
    const char* uri = webkit_web_view_get_uri(view);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        self->failed_ = false;
        self->process_ended_ = false;
        self->SetStatus("Opening page " + (self->opening_.empty() ? std::string(uri ? uri : "") : self->opening_) +
                        "...");
        self->opening_.clear();
        break;
      case WEBKIT_LOAD_REDIRECTED:
        self->SetStatus(std::string("Redirecting to ") + (uri ? uri : "") + "...");
        break;
      case WEBKIT_LOAD_COMMITTED:
        break;
      case WEBKIT_LOAD_FINISHED:
        if (!self->failed_) self->SetStatus("Done");
        self->ProgressChange.emit(-1, kProgressScale);
        break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               WebKitView* self) {
    self->failed_ = true;
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      self->SetStatus(std::string("Cannot open ") + (uri ? uri : "") + ": " + error->message);
    }
    return FALSE;  // WebKit shows its own error page
  }

  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitView* self) {
    if (webkit_hit_test_result_context_is_link(hit)) {
      self->over_link_ = true;
      const char* link = webkit_hit_test_result_get_link_uri(hit);
      self->SetStatus(link ? link : "");
    } else if (self->over_link_) {
      self->over_link_ = false;
      self->SetStatus("");
    }
  }

  // A page asking for a new window gets its page in this one.
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView*) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && *uri) webkit_web_view_load_uri(view, uri);
    return nullptr;
  }

  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self) {
    self->process_ended_ = true;
    self->SetStatus(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "The page used too much memory and was closed. Press Refresh to load it again."
                        : "The page stopped working. Press Refresh to load it again.");
    self->ProgressChange.emit(-1, kProgressScale);
  }

  WebKitWebView* view_ = nullptr;
  Gtk::Widget* widget_ = nullptr;
  std::string location_;
  std::string status_;
  bool over_link_ = false;
  bool failed_ = false;
  bool process_ended_ = false;
  std::string opening_;  // where the navigation about to start goes
  float width_ = 0;
  float height_ = 0;
};

}  // namespace

void StartWebEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "kivo", ServeBuiltInPage, nullptr, nullptr);
}

void WarmWebEngine() {
  StartWebEngine();
  if (warm_view) return;
  warm_view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
  webkit_web_view_load_uri(warm_view, "kivo:home");
}

std::unique_ptr<WebView> MakeWebKitView() { return std::make_unique<WebKitView>(); }

}  // namespace kivo
