#include <giomm/appinfo.h>
#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "browser/address.h"
#include "browser/webkit_adaptor.h"

namespace kivo {

namespace {

constexpr std::int32_t kProgressScale = 10000;
constexpr const char* kBlankPage = "about:blank";
constexpr const char* kHomePage = kBlankPage;

// Schemes the engine opens itself; any other goes to the desktop's program for it.
constexpr std::array<std::string_view, 8> kEngineSchemes{"http", "https", "file", "about",
                                                          "data", "blob",  "kivo", "javascript"};

// What a request for a new window may open in the view.
constexpr std::array<std::string_view, 4> kNewWindowSchemes{"http", "https", "kivo", "about"};

// Context menu items that would open another window: new windows open in the same view.
constexpr std::array<WebKitContextMenuAction, 5> kNewWindowItems{
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW};

// How many redirects the engine follows before it gives up on a load.
constexpr int kEngineRedirectLimit = 20;

// Far more than the status line shows; a longer text only costs time to lay out.
constexpr Glib::ustring::size_type kStatusLength = 1000;

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

constexpr const char* kObserverKey = "kivo-download-observer";

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The scheme of an address the engine does not open itself, or null.
const char* ForeignScheme(const std::string& uri) {
  const char* scheme = g_uri_peek_scheme(uri.c_str());  // interned, lower case
  if (!scheme || std::find(kEngineSchemes.begin(), kEngineSchemes.end(), scheme) != kEngineSchemes.end()) return nullptr;
  return scheme;
}

std::string RequestUri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

bool HasPort(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  return parsed && g_uri_get_port(parsed) != -1;
}

std::string HostOf(const char* uri) {
  g_autoptr(GUri) parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  return host ? host : "";
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

class WebKitView : public WebView, public DownloadObserver {
 public:
  WebKitView(WebEngine::State& engine, WebKitWebView* related)
      : engine_(engine),
        view_(WEBKIT_WEB_VIEW(g_object_ref_sink(related ? webkit_web_view_new_with_related_view(related)
                                                        : webkit_web_view_new_with_context(engine.context)))) {
    widget_ = Glib::wrap(GTK_WIDGET(view_));
    SetObserver(view_, this);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUri), this);
    g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateFailed), this);
    g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
    g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_, "draw", G_CALLBACK(OnDraw), this);
    WebKitFindController* find = webkit_web_view_get_find_controller(view_);
    g_signal_connect(find, "counted-matches", G_CALLBACK(OnCountedMatches), this);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
    ConnectPageInput(*widget_);
  }

  ~WebKitView() override {
    question_.disconnect();
    SetObserver(view_, nullptr);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view_), this);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
  }

  Gtk::Widget& widget() override { return *widget_; }

  void Navigate(const std::string& address) override {
    const auto uri = LoadableAddress(address, IsFile);
    if (!uri) return;
    if (const char* scheme = ForeignScheme(*uri)) {
      OpenElsewhere(*uri, scheme);
      return;
    }
    webkit_web_view_load_uri(view_, uri->c_str());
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

  void Stop() override {
    if (webkit_web_view_is_loading(view_)) end_status_ = "Stopped";
    webkit_web_view_stop_loading(view_);
  }

  void Refresh() override {
    if (page_from_form_ && Ask("This page was sent with form data. Send it again?") != Answer::Yes) return;
    // After its web process has ended the view would reload an older page: load the last
    // address shown instead.
    if (process_ended_ && !location_.empty()) {
      webkit_web_view_load_uri(view_, location_.c_str());
    } else {
      webkit_web_view_reload(view_);
    }
  }

  std::string LocationURL() const override { return location_; }
  bool Loading() const override { return webkit_web_view_is_loading(view_); }

  void Find() override {
    const std::string text = engine_.prompter.InputBox(TopWindow(), "Find in page:", "", last_search_);
    if (text.empty()) return;
    last_search_ = text;
    WebKitFindController* find = webkit_web_view_get_find_controller(view_);
    webkit_find_controller_count_matches(find, text.c_str(), kFindOptions, G_MAXUINT);
    webkit_find_controller_search(find, text.c_str(), kFindOptions, G_MAXUINT);
  }

  void FindNext() override {
    if (!last_search_.empty()) webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_));
  }

  void FindPrevious() override {
    if (!last_search_.empty()) webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_));
  }

  double ZoomLevel() const override { return webkit_web_view_get_zoom_level(view_); }
  void SetZoomLevel(double level) override { webkit_web_view_set_zoom_level(view_, level); }

  void Print() override {
    WebKitPrintOperation* print = webkit_print_operation_new(view_);
    Gtk::Window* top = TopWindow();
    if (webkit_print_operation_run_dialog(print, top ? top->gobj() : nullptr) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
      // The operation lives until the page has gone to the printer.
      g_signal_connect(print, "finished", G_CALLBACK(g_object_unref), nullptr);
    } else {
      g_object_unref(print);
    }
  }

  // DownloadObserver
  void ShowStatus(const std::string& text) override { SetStatus(text); }
  Gtk::Window* TopWindow() override { return dynamic_cast<Gtk::Window*>(widget_->get_toplevel()); }

 private:
  // A status text is readable text of a sensible length, whatever bytes an address held.
  void SetStatus(const std::string& text) {
    Glib::ustring readable = Glib::ustring(text).make_valid();
    if (readable.size() > kStatusLength) readable = readable.substr(0, kStatusLength) + "...";
    status_ = readable;
    StatusTextChange.emit(status_);
  }

  Answer Ask(const std::string& question, MessageIcon icon = MessageIcon::Information) {
    return engine_.prompter.MessageBox(TopWindow(), {question, "", MessageButtons::YesNo, icon, Answer::No});
  }

  // Asks outside the engine's signal, once it has returned. A newer question, or the view going
  // away, drops one still waiting.
  void AskLater(std::function<void()> ask) {
    question_.disconnect();
    question_ = Glib::signal_idle().connect([ask = std::move(ask)] {
      ask();
      return false;
    });
  }

  // The load ended without a page of its own: the status line keeps the reason, and the
  // built-in error page takes the address's place, so that Refresh tries it again and Back
  // leaves it.
  void ShowFailure(const std::string& uri, const std::string& reason) {
    end_status_.reset();
    SetStatus("Cannot open " + uri + ": " + reason);
    error_page_for_ = uri;
    webkit_web_view_load_alternate_html(view_, ErrorPage(uri, reason).c_str(), uri.c_str(), nullptr);
  }

  void EndLoad() {
    if (end_status_) SetStatus(*end_status_);
    end_status_.reset();
    ProgressChange.emit(-1, kProgressScale);
  }

  // The engine's renderer paints nothing for a draw of only part of the view, as when a menu
  // or a window that covered the page goes away; the area would stay blank until the page
  // changes. A draw of the whole view paints its last frame: ask for one.
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, WebKitView*) {
    GdkRectangle clip{};
    if (gdk_cairo_get_clip_rectangle(cr, &clip) &&
        (clip.x > 0 || clip.y > 0 || clip.x + clip.width < gtk_widget_get_allocated_width(widget) ||
         clip.y + clip.height < gtk_widget_get_allocated_height(widget))) {
      gtk_widget_queue_draw(widget);
    }
    return FALSE;
  }

  static void OnCountedMatches(WebKitFindController*, guint matches, WebKitView* self) {
    if (matches == 0) return OnNotFound(nullptr, self);
    self->SetStatus(std::to_string(matches) + (matches == 1 ? " match for " : " matches for ") + self->last_search_);
  }

  static void OnNotFound(WebKitFindController*, WebKitView* self) { self->SetStatus(self->last_search_ + " not found"); }

  static void OnUri(WebKitWebView* view, GParamSpec*, WebKitView* self) {
    // While a web process restarts WebKit reports no address; keep the last one known.
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;
    self->location_ = uri;
    self->StatusTextChange.emit(self->status_);
  }

  static void OnProgress(WebKitWebView* view, GParamSpec*, WebKitView* self) {
    // WebKit sets the progress to full once a load has ended, also a stopped or failed one:
    // the bar shows its start value then.
    if (!webkit_web_view_is_loading(view)) return;
    const double progress = webkit_web_view_get_estimated_load_progress(view);
    self->ProgressChange.emit(static_cast<std::int32_t>(progress * kProgressScale), kProgressScale);
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 WebKitView* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const std::string uri = RequestUri(action);
      if (self->LeftToOtherPrograms(uri, action)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      // When a link is followed, the view still names the page being left as its load starts.
      self->opening_ = uri;
      const char* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
      self->opening_form_ = method && g_ascii_strcasecmp(method, "POST") == 0;
      return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      if (IsAttachment(response) || !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
    }
    return FALSE;  // WebKit decides as it always does
  }

  // Whether the address is one the engine does not open itself; a link the user clicked goes
  // to the desktop's program for it, a script's request nowhere.
  bool LeftToOtherPrograms(const std::string& uri, WebKitNavigationAction* action) {
    const char* scheme = ForeignScheme(uri);
    if (!scheme) return false;
    if (webkit_navigation_action_is_user_gesture(action)) OpenElsewhere(uri, scheme);
    return true;
  }

  // Hands an address the engine cannot open to the desktop's program for it, after asking.
  void OpenElsewhere(const std::string& uri, const std::string& scheme) {
    Glib::RefPtr<Gio::AppInfo> program = Gio::AppInfo::get_default_for_uri_scheme(scheme);
    if (!program) {
      SetStatus("No program on this computer opens " + uri);
      return;
    }
    AskLater([this, uri, name = program->get_display_name()] {
      if (Ask("Open " + uri + " with " + name + "?") != Answer::Yes) return;
      try {
        Gio::AppInfo::launch_default_for_uri(uri);
      } catch (const Glib::Error& error) {
        SetStatus("Could not open " + uri + ": " + error.what());
      }
    });
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitView* self) {
    const char* uri = webkit_web_view_get_uri(view);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        self->process_ended_ = false;
        self->loading_ = uri ? uri : "";
        if (!self->error_page_for_.empty() && self->error_page_for_ == self->loading_) {
          // The error page keeps the reason in the status line.
          self->error_page_for_.clear();
          self->loading_.clear();
          break;
        }
        self->error_page_for_.clear();
        self->end_status_ = "Done";
        self->redirects_ = 0;
        self->SetStatus("Opening page " + (self->opening_.empty() ? std::string(uri ? uri : "") : self->opening_) +
                        "...");
        self->opening_.clear();
        break;
      case WEBKIT_LOAD_REDIRECTED:
        ++self->redirects_;
        self->SetStatus(std::string("Redirecting to ") + (uri ? uri : "") + "...");
        break;
      case WEBKIT_LOAD_COMMITTED:
        self->page_from_form_ = self->opening_form_;
        self->opening_form_ = false;
        // The engine shows a blank page, and reports no failure, for an address on a port it
        // keeps closed: say so.
        if (uri && g_str_equal(uri, kBlankPage) && HasPort(self->loading_)) {
          self->ShowFailure(std::exchange(self->loading_, ""), kRestrictedPort);
        }
        self->loading_.clear();
        break;
      case WEBKIT_LOAD_FINISHED:
        // The end of a load that a newer one has replaced says nothing about the newer one.
        if (!webkit_web_view_is_loading(view)) self->EndLoad();
        break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitView* self) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
    // The page became a download: the page shown stays, and the download reports itself.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
      self->end_status_.reset();
      return TRUE;
    }
    // The engine names no reason of its own when a site redirects for ever.
    self->ShowFailure(uri ? uri : "", self->redirects_ >= kEngineRedirectLimit ? kRedirectLoop : FailureReason(error));
    return TRUE;
  }

  static gboolean OnCertificateFailed(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                      GTlsCertificateFlags errors, WebKitView* self) {
    const std::string address = uri ? uri : "";
    const std::string host = HostOf(uri);
    const std::string reason = "the certificate of " + host + " cannot be trusted: " + CertificateReason(errors);
    // Each host is asked about once while the program runs, counted from the moment the
    // question is due: a page sending the view there again meanwhile, or after No, fails at once.
    if (!self->engine_.certificate_asked.insert(host).second) {
      self->ShowFailure(address, reason);
      return TRUE;
    }
    self->end_status_.reset();
    self->SetStatus("Cannot open " + address + ": " + reason);
    std::shared_ptr<GTlsCertificate> held(G_TLS_CERTIFICATE(g_object_ref(certificate)), g_object_unref);
    self->AskLater([self, address, host, reason, held, errors] {
      self->AskAboutCertificate(address, host, reason, held.get(), errors);
    });
    return TRUE;
  }

  void AskAboutCertificate(const std::string& address, const std::string& host, const std::string& reason,
                           GTlsCertificate* certificate, GTlsCertificateFlags errors) {
    const bool allowed = Ask("The certificate of " + host + " cannot be trusted: " + CertificateReason(errors) +
                                 ". Someone may be pretending to be this site. Open it anyway?",
                             MessageIcon::Warning) == Answer::Yes;
    if (!allowed) {
      ShowFailure(address, reason);
      return;
    }
    webkit_web_context_allow_tls_certificate_for_host(engine_.context, certificate, host.c_str());
    webkit_web_view_load_uri(view_, address.c_str());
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

  // A page asking for a new window gets its page in this one: a web or built-in page only, as
  // a page could not open a file or data address itself.
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView* self) {
    const std::string uri = RequestUri(action);
    if (self->LeftToOtherPrograms(uri, action)) return nullptr;
    const char* scheme = g_uri_peek_scheme(uri.c_str());
    if (scheme && std::find(kNewWindowSchemes.begin(), kNewWindowSchemes.end(), scheme) != kNewWindowSchemes.end()) {
      webkit_web_view_load_uri(view, uri.c_str());
    }
    return nullptr;
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                WebKitView*) {
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item; item = item->next) {
      auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
      const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
      if (std::find(kNewWindowItems.begin(), kNewWindowItems.end(), action) != kNewWindowItems.end()) {
        webkit_context_menu_remove(menu, entry);
      }
    }
    g_list_free(items);
    return FALSE;
  }

  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self) {
    self->process_ended_ = true;
    self->end_status_.reset();
    self->SetStatus(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "The page used too much memory. Press Refresh."
                                                                       : "The page stopped working. Press Refresh.");
    self->ProgressChange.emit(-1, kProgressScale);
  }

  WebEngine::State& engine_;
  WebKitWebView* view_;
  Gtk::Widget* widget_ = nullptr;
  std::string location_;
  std::string status_;
  // What the status line says when the load under way ends; nothing when it already says it.
  std::optional<std::string> end_status_;
  std::string opening_;  // where the navigation about to start goes
  bool opening_form_ = false;     // ... and whether it sends a form
  bool page_from_form_ = false;   // the page shown was the answer to a form
  std::string error_page_for_;  // the address whose error page is about to load
  std::string loading_;         // the address of the load under way, until it commits
  int redirects_ = 0;  // in the load under way
  bool over_link_ = false;
  bool process_ended_ = false;
  sigc::connection question_;
  std::string last_search_;
};

}  // namespace

DownloadObserver* ObserverOf(WebKitWebView* view) {
  return view ? static_cast<DownloadObserver*>(g_object_get_data(G_OBJECT(view), kObserverKey)) : nullptr;
}

void SetObserver(WebKitWebView* view, DownloadObserver* observer) {
  g_object_set_data(G_OBJECT(view), kObserverKey, observer);
}

std::unique_ptr<WebView> MakeWebKitView(WebEngine::State& engine, WebKitWebView* related) {
  return std::make_unique<WebKitView>(engine, related);
}

}  // namespace kivo
