// Which part of a web view hears each of the engine's signals about its page.
#include "webkit/view.h"

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <utility>

#include "web/address.h"
#include "web/addresses.h"
#include "webkit/pages.h"
#include "webkit/policy.h"
#include "webkit/site_decisions.h"

namespace kivo {

namespace {

bool PathExists(const std::string& path) { return Glib::file_test(path, Glib::FILE_TEST_EXISTS); }

// WebKitGTK 2.50's renderer paints nothing for a draw of only part of the view, as when a menu
// or a window that covered the page goes away; the area would stay blank until the page
// changes. A draw of the whole view paints its last frame: ask for one.
gboolean RepaintWhole(GtkWidget* widget, cairo_t* cr) {
  GdkRectangle clip{};
  if (gdk_cairo_get_clip_rectangle(cr, &clip) &&
      (clip.x > 0 || clip.y > 0 || clip.x + clip.width < gtk_widget_get_allocated_width(widget) ||
       clip.y + clip.height < gtk_widget_get_allocated_height(widget))) {
    gtk_widget_queue_draw(widget);
  }
  return FALSE;
}

}  // namespace

WebKitView::WebKitView(WebEngine::State& engine, WebKitWebView* view, std::unique_ptr<WarmView::Handover> warm)
    : OwnedEngineView(view),
      engine_(engine),
      warm_(std::move(warm)),
      questions_(engine.prompter, [this] { return TopWindow(); }),
      commands_(view_, questions_, [this] { return TopWindow(); },
                [this](const std::string& text) { load_.Announce(text); },
                [this](const std::string& text) { load_.Remark(text); }),
      accessible_(view_),
      page_dialogs_(engine.prompter, [this] { return TopWindow(); }),
      user_load_(view_, widget(), load_, questions_, page_dialogs_, engine.processes, engine.settings),
      answers_(view_, load_, engine.settings.unanswered_wait, [&engine] { return engine.page_windows.AnyAsking(); }),
      site_questions_(view_, questions_, engine.sites, load_, user_load_, engine.downloads),
      media_(view_, user_load_),
      keyboard_(widget()) {
  // Video calls need the camera and microphone, once the user has allowed them.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  // Every window a page asks for comes to the view, which opens it or says it was blocked.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  area_.set_visible_window(false);
  if (warm_) {
    load_.LocationChanged(TextOf(webkit_web_view_get_uri(view_)));
    warm_->MoveInto(area_);
  } else {
    area_.add(widget());
  }
  widget().show();
  // The place leaves its window only as the window closes, and the page leaves the place
  // first: the engine ends a page's full screen and the like only as its own widget leaves a
  // window, and otherwise trips over them once the window has gone.
  area_.signal_unrealize().connect(sigc::mem_fun(*this, &WebKitView::LeaveWindow), false);
  load_.Changed.connect([this] { StatusTextChange.emit(load_.Status()); });
  load_.Notice.connect([this](const std::string& text) { StatusNotice.emit(text); });
  load_.ProgressEnd.connect([this] { ProgressChange.emit(-1, kProgressScale); });
  // The error page takes the address's place, so that Refresh tries it again and Back leaves it.
  load_.ErrorPageDue.connect([this](const std::string& uri, const std::string& reason) {
    webkit_web_view_load_alternate_html(view_, ErrorPage(uri, reason).c_str(), uri.c_str(), nullptr);
  });
  engine_.downloads.Started.connect(sigc::mem_fun(*this, &WebKitView::DownloadStarted));
  page_dialogs_.KeepsAskingAfterUserLeft.connect(sigc::mem_fun(answers_, &AnswerWatch::EndPageForUser));
  page_dialogs_.Stayed.connect(sigc::mem_fun(user_load_, &UserLoad::Stayed));
  // Before the page's own handling, which may take the event.
  widget().signal_button_press_event().connect([this](GdkEventButton*) { return UserActed(); }, false);
  widget().signal_key_press_event().connect([this](GdkEventKey*) { return UserActed(); }, false);
  ConnectPageInput(widget());
  ConnectEngineSignals();
}

void WebKitView::ConnectEngineSignals() {
  using View = WebKitWebView*;
  signals_.On("notify::uri", [this](View, GParamSpec*) {
    // While a web process restarts WebKit reports no address; the last one known stays.
    load_.LocationChanged(TextOf(webkit_web_view_get_uri(view_)));
  });
  signals_.On("notify::is-loading", [this](View, GParamSpec*) { user_load_.LoadingChanged(); });
  signals_.On("notify::title",
              [this](View, GParamSpec*) { TitleChange.emit(Cut(TextOf(webkit_web_view_get_title(view_)))); });
  signals_.On("notify::estimated-load-progress", [this](View, GParamSpec*) {
    user_load_.News();
    // WebKit sets the progress to full once a load has ended, also a stopped or failed one:
    // the bar shows its start value then.
    if (!webkit_web_view_is_loading(view_)) return;
    const double progress = webkit_web_view_get_estimated_load_progress(view_);
    ProgressChange.emit(static_cast<std::int32_t>(progress * kProgressScale), kProgressScale);
  });
  signals_.On("notify::is-web-process-responsive", [this](View, GParamSpec*) { answers_.Check(); });
  signals_.On("load-changed", [this](View, WebKitLoadEvent event) { user_load_.Changed(event); });
  signals_.On("load-failed", [this](View, WebKitLoadEvent, gchar* uri, GError* error) -> gboolean {
    user_load_.LoadFailed(TextOf(uri), error);
    return TRUE;
  });
  signals_.On("load-failed-with-tls-errors",
              [this](View, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors) -> gboolean {
                site_questions_.CertificateFailed(TextOf(uri), certificate, errors);
                return TRUE;
              });
  signals_.On("permission-request", [this](View, WebKitPermissionRequest* request) -> gboolean {
    site_questions_.PermissionRequested(request);
    return TRUE;
  });
  signals_.On("mouse-target-changed", [this](View, WebKitHitTestResult* hit, guint) {
    const bool link = webkit_hit_test_result_context_is_link(hit);
    load_.PointingAt(link ? TextOf(webkit_hit_test_result_get_link_uri(hit)) : std::string());
  });
  signals_.On("decide-policy",
              [this](View, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
                switch (type) {
                  case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
                    return DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                  case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
                    return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
                  default: return FALSE;  // WebKit decides as it always does
                }
              });
  signals_.On("create", [this](View, WebKitNavigationAction* action) { return OpenPageWindow(action); });
  signals_.On("context-menu", [](View, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) -> gboolean {
    RemoveNewWindowItems(menu);
    return FALSE;
  });
  signals_.On("web-process-terminated",
              [this](View, WebKitWebProcessTerminationReason reason) { ProcessEnded(reason); });
  signals_.On("script-dialog", [this](View, WebKitScriptDialog* dialog) -> gboolean {
    page_dialogs_.Show(dialog, HostOf(load_.PageShown()));
    return TRUE;
  });
  signals_.On("close", [this](View) { PageAsksToClose(); });
  // The engine puts the window itself in full screen and takes it out; the window shows the
  // page alone meanwhile, and names the site that took the screen. The site is the page's
  // shown, not the address the view names, which changes as soon as a new load is asked for.
  signals_.On("enter-fullscreen", [this](View) -> gboolean {
    FullScreenChange.emit(true, SiteOf(load_.PageShown()));
    return FALSE;
  });
  signals_.On("leave-fullscreen", [this](View) -> gboolean {
    FullScreenChange.emit(false, "");
    return FALSE;
  });
  signals_.On("draw", [](GtkWidget* widget, cairo_t* cr) { return RepaintWhole(widget, cr); });
}

std::unique_ptr<WebKitView> WebKitView::RelatedTo(WebEngine::State& engine, WebKitWebView* opener) {
  auto* related = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_related_view(opener)));
  return std::make_unique<WebKitView>(engine, related);  // its page is the opener's to load
}

// The engine's view goes last, after the parts: none of their questions to the page, nor
// anything the engine says as its view goes, reaches a part that has gone.
WebKitView::~WebKitView() {
  closing_.disconnect();
  signals_.Clear();
}

// Taken out through GTK itself: gtkmm's remove takes the engine's widget, which it did not
// make, for one it manages and keeps a reference to it. The engine (WebKitGTK 2.50) keeps the
// page's sandbox and the filter between the page and the desktop's message buses (bwrap and
// xdg-dbus-proxy) until its view is finalized, so each window would leave them running.
void WebKitView::LeaveWindow() {
  GtkWidget* page = GTK_WIDGET(view_);
  if (gtk_widget_get_parent(page) == GTK_WIDGET(area_.gobj())) gtk_container_remove(GTK_CONTAINER(area_.gobj()), page);
}

// What the page did before the user acted counts no more.
bool WebKitView::UserActed() {
  questions_.UserActed();
  user_load_.UserActed();
  return false;
}

// Going elsewhere is an action of the user's, and it ends the page's dialogs.
void WebKitView::UserGoesElsewhere() {
  UserActed();
  user_load_.GoesElsewhere();
}

// Each command is the user's, and so is the load it starts.
void WebKitView::RunUserCommand(void (*load)(WebKitWebView*)) {
  UserGoesElsewhere();
  user_load_.Start([this, load] { load(view_); }, {}, false);
}

bool WebKitView::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
  const NavigationRequest request = RequestOf(webkit_navigation_policy_decision_get_navigation_action(decision));
  bool go_on = !LeftToOtherPrograms(request);
  if (go_on && KeptFromWebPages(view_, request.uri)) {
    load_.Say(AskedForClosedAddress(request.uri));
    go_on = false;
  }
  if (!go_on || !user_load_.Navigating(request)) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  return FALSE;
}

// A response the engine shows no page for ends in a page of ours once the engine has let go
// of its load: the error page naming a server's error answer, or a player.
bool WebKitView::DecideResponse(WebKitResponsePolicyDecision* decision) {
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  switch (UseOf(decision)) {
    case ResponseUse::Engine: return FALSE;
    case ResponseUse::Show: webkit_policy_decision_use(policy); break;
    case ResponseUse::Save: webkit_policy_decision_download(policy); break;
    case ResponseUse::ErrorAnswer:
      user_load_.Instead([this, uri = TextOf(webkit_uri_response_get_uri(response)), reason = AnswerReason(response)] {
        user_load_.FailWith(uri, reason);
      });
      webkit_policy_decision_ignore(policy);
      break;
    case ResponseUse::Media: media_.Decide(decision); break;
  }
  return TRUE;
}

bool WebKitView::LeftToOtherPrograms(const NavigationRequest& request) {
  const char* scheme = ForeignScheme(request.uri);
  if (!scheme) return false;
  if (request.user_gesture) site_questions_.OpenElsewhere(request.uri, scheme);
  return true;
}

// A page opens a window only for something the user did, one for each: a page cannot open
// windows by itself, nor a stack of them for one click.
GtkWidget* WebKitView::OpenPageWindow(WebKitNavigationAction* action) {
  const NavigationRequest request = RequestOf(action);
  if (KeptFromWebPages(view_, request.uri)) {
    load_.Say(AskedForClosedAddress(request.uri));
    return nullptr;
  }
  if (LeftToOtherPrograms(request)) return nullptr;
  if (!request.user_gesture || !NewWindowMayOpen(request.uri) || !questions_.TakeWindowAllowance()) {
    load_.Remark("The page tried to open a window; it was blocked.");
    return nullptr;
  }
  PageWindow& window = engine_.page_windows.Open(RelatedTo(engine_, view_));
  return GTK_WIDGET(window.EngineView());
}

void WebKitView::ProcessEnded(WebKitWebProcessTerminationReason reason) {
  page_dialogs_.ProcessEnded();
  const bool for_user = answers_.TakeEndedForUser() && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  // The user's load waited for the page that was ended: it goes on, and there is nothing to
  // say of the page left behind.
  if (for_user && user_load_.Pending() && !closing_.connected()) return user_load_.RunAgain();
  using End = LoadState::ProcessEnd;
  // The engine calls a process ended for its memory from outside a crash.
  const bool memory = engine_.processes.TakePageEndedForMemory() || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  load_.ProcessEnded(for_user ? End::NotAnswering : memory ? End::OutOfMemory : End::Crashed);
  if (closing_.connected()) AllowClose();
}

// A browser window's page closes nothing itself: only the window's own close is let through.
void WebKitView::PageAsksToClose() {
  if (closing_.connected()) AllowClose();
}

void WebKitView::Navigate(const std::string& address) {
  const auto uri = LoadableAddress(address, PathExists);
  if (!uri) return;
  if (const char* scheme = ForeignScheme(*uri)) {
    questions_.UserActed();
    site_questions_.OpenElsewhere(*uri, scheme);
    return;
  }
  UserGoesElsewhere();
  const auto replay = [this](WebKitLoadEvent news) { user_load_.Changed(news); };
  if (warm_ && warm_->Serves(*uri, replay, [this, shown = *uri] { load_.ShownAlready(shown); })) return;
  user_load_.Start([this, uri = *uri] { webkit_web_view_load_uri(view_, uri.c_str()); }, *uri, true);
  // Asked after the load, so that the page's process starts the load before it answers: the
  // answer is wanted only should the page being left hold the load up.
  answers_.Expect(AnswerWatch::Unanswered::EndsPageLeft);
}

void WebKitView::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) throw WebViewRefused("There is no earlier page.");
  RunUserCommand(webkit_web_view_go_back);
}

void WebKitView::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) throw WebViewRefused("There is no later page.");
  RunUserCommand(webkit_web_view_go_forward);
}

void WebKitView::GoHome() {
  UserGoesElsewhere();
  user_load_.Start([this] { webkit_web_view_load_uri(view_, kBlankPage); }, {}, true);
}

void WebKitView::Stop() {
  UserActed();
  user_load_.Stop();
  answers_.Expect(AnswerWatch::Unanswered::EndsAnyPage);
  webkit_web_view_stop_loading(view_);
}

void WebKitView::Refresh() {
  if (!load_.PageFromForm()) return Reload();
  questions_.UserActed();
  const bool asked = questions_.AskFor(questions_.Action(), "This page was sent with form data. Send it again?",
                                       MessageIcon::Information, [this](Answer answer) {
                                         if (answer == Answer::Yes) Reload();
                                       });
  if (!asked) load_.Say("Not refreshed: answer the open question first.");
}

// After its web process has ended the view would reload an older page, and a page that does
// not answer never gets to reload: the last address shown is loaded instead, which ends a page
// that goes on not answering. A form's answer is sent again only by a reload.
void WebKitView::Reload() {
  const bool stuck = load_.ProcessGone() || (!PageAnswers() && !load_.PageFromForm());
  if (stuck && !load_.Location().empty()) {
    Navigate(load_.Location());
  } else {
    RunUserCommand(webkit_web_view_reload);
  }
}

// The page is asked whether it lets the window go. One that does not answer, because it is
// busy or its process has gone, keeps nobody's window open: the window closes after a while
// unless the page is asking its user.
void WebKitView::TryClose() {
  if (!PageAnswers()) return AllowClose();
  closing_.disconnect();
  closing_ = Glib::signal_timeout().connect(
      [this, asked = page_dialogs_.LeaveQuestions()] {
        if (page_dialogs_.Open()) return true;
        // The user answered the page's question: Leave closes through the engine, Stay keeps.
        if (page_dialogs_.LeaveQuestions() == asked) AllowClose();
        return false;
      },
      static_cast<unsigned>(engine_.settings.close_wait.count()));
  webkit_web_view_try_close(view_);
}

void WebKitView::AllowClose() {
  closing_.disconnect();
  CloseAllowed.emit();
}

// The page's place is in its window from the start, the page itself only once it moves in.
Gtk::Window* WebKitView::TopWindow() { return dynamic_cast<Gtk::Window*>(area_.get_toplevel()); }

// A file is saved for something the user did, one for each; the page's further ones only once
// the user has let it: a page cannot put up save dialog after dialog by itself.
void WebKitView::DownloadStarted(Download& download) {
  if (download.View() != view_) return;
  download.StatusChange.connect(sigc::mem_fun(load_, &LoadState::Say));
  if (!questions_.TakeSaveAllowance()) site_questions_.FurtherDownload(download);
}

}  // namespace kivo
