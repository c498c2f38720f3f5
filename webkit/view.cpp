#include "webkit/view.h"

#include <giomm/appinfo.h>
#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <memory>
#include <utility>

#include "web/address.h"
#include "web/addresses.h"
#include "webkit/pages.h"
#include "webkit/policy.h"

namespace kivo {

namespace {

constexpr std::int32_t kProgressScale = 10000;

// How long the window waits for a page that does not say whether it lets the window go.
constexpr unsigned kCloseWait = 2000;

// Far more than the status line shows; a longer text only costs time to lay out.
constexpr std::size_t kStatusLength = 1000;

bool PathExists(const std::string& path) { return Glib::file_test(path, Glib::FILE_TEST_EXISTS); }

std::string HostOf(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  return host ? host : "";
}

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// The engine's signals, each forwarded to the part that decides about it.
struct ViewSignals {
  static void Connect(WebKitView* self) {
    WebKitWebView* view = self->view_;
    g_signal_connect(view, "notify::uri", G_CALLBACK(OnUri), self);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), self);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), self);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), self);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateFailed), self);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(OnMouseTarget), self);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), self);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), self);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), self);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), self);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), self);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), self);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), self);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), self);
    g_signal_connect(view, "draw", G_CALLBACK(OnDraw), nullptr);
  }

  // The engine's renderer paints nothing for a draw of only part of the view, as when a menu
  // or a window that covered the page goes away; the area would stay blank until the page
  // changes. A draw of the whole view paints its last frame: ask for one.
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
    GdkRectangle clip{};
    if (gdk_cairo_get_clip_rectangle(cr, &clip) &&
        (clip.x > 0 || clip.y > 0 || clip.x + clip.width < gtk_widget_get_allocated_width(widget) ||
         clip.y + clip.height < gtk_widget_get_allocated_height(widget))) {
      gtk_widget_queue_draw(widget);
    }
    return FALSE;
  }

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
      const NavigationRequest request = RequestOf(
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      if (LeftToOtherPrograms(self, request)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // A load the user asked for, through the window or the page, may bring one question.
      if (!request.redirect) {
        const bool users = std::exchange(self->commanded_load_, false) || request.user_gesture;
        self->loading_for_ = users ? self->questions_.Action() : 0;
      }
      self->load_.Navigating(request.uri, request.sends_form);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
               IsDownload(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    return FALSE;  // WebKit decides as it always does
  }

  // Whether the address is one the engine does not open itself; a link the user clicked goes
  // to the desktop's program for it, a script's request nowhere.
  static bool LeftToOtherPrograms(WebKitView* self, const NavigationRequest& request) {
    const char* scheme = ForeignScheme(request.uri);
    if (!scheme) return false;
    if (request.user_gesture) self->OpenElsewhere(request.uri, scheme);
    return true;
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitView* self) {
    const std::string uri = Text(webkit_web_view_get_uri(view));
    switch (event) {
      case WEBKIT_LOAD_STARTED: self->load_.Started(uri); break;
      case WEBKIT_LOAD_REDIRECTED: self->load_.Redirected(uri); break;
      case WEBKIT_LOAD_COMMITTED:
        self->page_dialogs_.NewPage();
        self->load_.Committed(uri);
        break;
      case WEBKIT_LOAD_FINISHED: self->load_.Finished(webkit_web_view_is_loading(view)); break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitView* self) {
    switch (KindOfFailure(error)) {
      case FailedLoad::Failed: self->load_.Failed(Text(uri), FailureReason(error)); break;
      case FailedLoad::BecameDownload: self->load_.EndedAsSaid(); break;
      case FailedLoad::Cancelled:
      case FailedLoad::TakenOver: break;
    }
    return TRUE;
  }

  static gboolean OnCertificateFailed(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                      GTlsCertificateFlags errors, WebKitView* self) {
    self->AskAboutCertificate(Text(uri), certificate, errors);
    return TRUE;
  }

  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitView* self) {
    if (webkit_hit_test_result_context_is_link(hit)) {
      self->over_link_ = true;
      self->SetStatus(Text(webkit_hit_test_result_get_link_uri(hit)));
    } else if (self->over_link_) {
      self->over_link_ = false;
      self->SetStatus("");
    }
  }

  // A page asking for a new window gets its page in this one.
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView* self) {
    const NavigationRequest request = RequestOf(action);
    if (!LeftToOtherPrograms(self, request) && NewWindowMayOpen(request.uri)) {
      webkit_web_view_load_uri(view, request.uri.c_str());
    }
    return nullptr;
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    RemoveNewWindowItems(menu);
    return FALSE;
  }

  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self) {
    self->page_dialogs_.ProcessEnded();
    self->load_.ProcessEnded(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
    if (self->closing_.connected()) self->AllowClose();
  }

  // The engine puts the window itself in full screen and takes it out; the window shows the
  // page alone meanwhile.
  static gboolean OnEnterFullScreen(WebKitWebView*, WebKitView* self) {
    self->FullScreenChange.emit(true);
    return FALSE;
  }

  static gboolean OnLeaveFullScreen(WebKitWebView*, WebKitView* self) {
    self->FullScreenChange.emit(false);
    return FALSE;
  }

  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, WebKitView* self) {
    self->AskPermission(request);
    return TRUE;
  }

  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebKitView* self) {
    self->page_dialogs_.Show(dialog, HostOf(self->location_));
    return TRUE;
  }

  // The page's own window.close() closes nothing: only the window's own close is let through.
  static void OnClose(WebKitWebView*, WebKitView* self) {
    if (self->closing_.connected()) self->AllowClose();
  }
};

WebKitView::WebKitView(WebEngine::State& engine, WebKitWebView* warm)
    : engine_(engine),
      view_(warm ? warm : WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(engine.context)))),
      warm_(warm != nullptr),
      widget_(Glib::wrap(GTK_WIDGET(view_))),
      questions_(engine.prompter, [this] { return TopWindow(); }),
      finder_(view_, questions_, [this](const std::string& text) { SetStatus(text); }),
      page_dialogs_(engine.prompter, [this] { return TopWindow(); }) {
  ViewSignals::Connect(this);
  // Video calls need the camera and microphone, once the user has allowed them.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  if (warm) location_ = Text(webkit_web_view_get_uri(view_));
  load_.StatusChange.connect(sigc::mem_fun(*this, &WebKitView::SetStatus));
  load_.ProgressEnd.connect([this] { ProgressChange.emit(-1, kProgressScale); });
  load_.ErrorPageDue.connect(sigc::mem_fun(*this, &WebKitView::ShowErrorPage));
  engine_.downloads.Started.connect(sigc::mem_fun(*this, &WebKitView::DownloadStarted));
  // Before the page's own handling, which may take the event.
  widget_->signal_button_press_event().connect([this](GdkEventButton*) { return UserActed(); }, false);
  widget_->signal_key_press_event().connect([this](GdkEventKey*) { return UserActed(); }, false);
  ConnectPageInput(*widget_);
}

WebKitView::~WebKitView() {
  closing_.disconnect();
  warm_load_.disconnect();
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
}

bool WebKitView::UserActed() {
  questions_.UserActed();
  return false;
}

// Going elsewhere is an action of the user's, and it ends the page's dialogs.
void WebKitView::Leaving() {
  questions_.UserActed();
  page_dialogs_.UserLeaves();
}

// Each command is the user's, and so is the load it starts.
void WebKitView::Commanded(void (*load)(WebKitWebView*)) {
  Leaving();
  commanded_load_ = true;
  load(view_);
}

void WebKitView::Navigate(const std::string& address) {
  const auto uri = LoadableAddress(address, PathExists);
  if (!uri) return;
  if (const char* scheme = ForeignScheme(*uri)) {
    questions_.UserActed();
    OpenElsewhere(*uri, scheme);
    return;
  }
  Leaving();
  // A warm view taken over with this very page loaded shows it already: loading it again
  // would only blank it for a moment. Its load is told as a load is, once the caller is back.
  warm_load_.disconnect();
  if (std::exchange(warm_, false) && *uri == location_ && !webkit_web_view_is_loading(view_)) {
    warm_load_ = Glib::signal_idle().connect([this, address = *uri] {
      load_.Started(address);
      StatusTextChange.emit(status_);
      load_.Committed(address);
      load_.Finished(false);
      return false;
    });
    return;
  }
  commanded_load_ = true;
  webkit_web_view_load_uri(view_, uri->c_str());
}

void WebKitView::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) throw WebViewRefused("There is no earlier page.");
  Commanded(webkit_web_view_go_back);
}

void WebKitView::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) throw WebViewRefused("There is no later page.");
  Commanded(webkit_web_view_go_forward);
}

void WebKitView::GoHome() {
  Commanded([](WebKitWebView* view) { webkit_web_view_load_uri(view, kBlankPage); });
}

void WebKitView::Stop() {
  Leaving();
  load_.Stopping(webkit_web_view_is_loading(view_));
  webkit_web_view_stop_loading(view_);
}

void WebKitView::Refresh() {
  if (load_.PageFromForm() && questions_.Ask("This page was sent with form data. Send it again?") != Answer::Yes) {
    return;
  }
  // After its web process has ended the view would reload an older page: load the last
  // address shown instead.
  if (load_.ProcessGone() && !location_.empty()) {
    Navigate(location_);
  } else {
    Commanded(webkit_web_view_reload);
  }
}

// The page is asked whether it lets the window go. One that does not answer, because it is
// busy or its process has gone, keeps nobody's window open: the window closes after a while
// unless the page is asking its user.
void WebKitView::TryClose() {
  if (load_.ProcessGone() || !webkit_web_view_get_is_web_process_responsive(view_)) return AllowClose();
  closing_.disconnect();
  closing_ = Glib::signal_timeout().connect(
      [this] {
        if (page_dialogs_.Open()) return true;
        AllowClose();
        return false;
      },
      kCloseWait);
  webkit_web_view_try_close(view_);
}

void WebKitView::AllowClose() {
  closing_.disconnect();
  CloseAllowed.emit();
}

Gtk::Window* WebKitView::TopWindow() const { return dynamic_cast<Gtk::Window*>(widget_->get_toplevel()); }

// A status text is readable text of a sensible length, whatever bytes an address held.
void WebKitView::SetStatus(const std::string& text) {
  status_ = Readable(text, kStatusLength);
  StatusTextChange.emit(status_);
}

// The error page takes the address's place, so that Refresh tries it again and Back leaves it.
void WebKitView::ShowErrorPage(const std::string& uri, const std::string& reason) {
  webkit_web_view_load_alternate_html(view_, ErrorPage(uri, reason).c_str(), uri.c_str(), nullptr);
}

void WebKitView::OpenElsewhere(const std::string& uri, const std::string& scheme) {
  Glib::RefPtr<Gio::AppInfo> program = Gio::AppInfo::get_default_for_uri_scheme(scheme);
  if (!program) {
    SetStatus("No program on this computer opens " + uri);
    return;
  }
  questions_.AskLater(questions_.Action(), "Open " + uri + " with " + program->get_display_name() + "?",
                      MessageIcon::Information, [this, uri](Answer answer) {
                        if (answer != Answer::Yes) return;
                        try {
                          Gio::AppInfo::launch_default_for_uri(uri);
                        } catch (const Glib::Error& error) {
                          SetStatus("Could not open " + uri + ": " + error.what());
                        }
                      });
}

// Each host is asked about until the user answers; No holds while the program runs, Yes is
// the context's to remember. A load the page made by itself, or a question due while another
// is open, fails at once.
void WebKitView::AskAboutCertificate(const std::string& uri, GTlsCertificate* certificate,
                                     GTlsCertificateFlags errors) {
  const std::string host = HostOf(uri);
  const std::string reason = "the certificate of " + host + " cannot be trusted: " + CertificateReason(errors);
  std::shared_ptr<GTlsCertificate> held(G_TLS_CERTIFICATE(g_object_ref(certificate)), g_object_unref);
  const bool asking =
      !engine_.certificates_refused.contains(host) &&
      questions_.AskLater(
          loading_for_, "The certificate of " + host + " cannot be trusted: " + CertificateReason(errors) +
              ". Someone may be pretending to be this site. Open it anyway?",
          MessageIcon::Warning, [this, uri, host, reason, held](Answer answer) {
            if (answer != Answer::Yes) {
              engine_.certificates_refused.insert(host);
              load_.Failed(uri, reason);
              return;
            }
            webkit_web_context_allow_tls_certificate_for_host(engine_.context, held.get(), host.c_str());
            webkit_web_view_load_uri(view_, uri.c_str());
          });
  if (asking) {
    load_.EndedAsSaid("Cannot open " + uri + ": " + reason);
  } else {
    load_.Failed(uri, reason);
  }
}

// Asked once per site and kind while the program runs, and only while the page that asks is
// the one shown; anything else is refused.
void WebKitView::AskPermission(WebKitPermissionRequest* request) {
  const std::string asked = PermissionAsked(request);
  const std::string site = HostOf(location_);
  if (asked.empty() || site.empty()) return webkit_permission_request_deny(request);
  const auto known = engine_.permissions.find({site, asked});
  if (known != engine_.permissions.end()) {
    return known->second ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
  }
  std::shared_ptr<WebKitPermissionRequest> held(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), g_object_unref);
  const bool asking = questions_.AskForPage(
      "Let " + site + " " + asked + "?", MessageIcon::Warning, [this, held, site, asked, page = location_](Answer answer) {
        if (location_ != page) return webkit_permission_request_deny(held.get());
        const bool allowed = answer == Answer::Yes;
        engine_.permissions[{site, asked}] = allowed;
        allowed ? webkit_permission_request_allow(held.get()) : webkit_permission_request_deny(held.get());
      });
  if (!asking) webkit_permission_request_deny(request);
}

void WebKitView::DownloadStarted(Download& download) {
  if (download.View() == view_) download.StatusChange.connect(sigc::mem_fun(*this, &WebKitView::SetStatus));
}

}  // namespace kivo
