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
#include "webkit/view_signals.h"

namespace kivo {

namespace {

bool PathExists(const std::string& path) { return Glib::file_test(path, Glib::FILE_TEST_EXISTS); }

// How long after the network process's end the system shows it ended, at most; and how long
// after it a load may still fail for it.
constexpr unsigned kNetworkSettles = 200;
constexpr std::chrono::seconds kNetworkAftermath{10};
// How often a load the engine cancels by itself is tried again.
constexpr int kCancelRetries = 2;

}  // namespace

WebKitView::WebKitView(WebEngine::State& engine, WebKitWebView* view, std::unique_ptr<WarmView::Handover> warm)
    : engine_(engine),
      view_(view),
      warm_(warm != nullptr),
      warm_handover_(std::move(warm)),
      widget_(Glib::wrap(GTK_WIDGET(view_))),
      questions_(engine.prompter, [this] { return TopWindow(); }),
      finder_(view_, questions_, [this](const std::string& text) { SetStatus(text); }),
      printer_(view_, [this] { return TopWindow(); }, [this] { return questions_.Action(); },
               [this](const std::string& text) { load_.Remark(text); }),
      focus_(*widget_),
      accessible_(view_),
      page_dialogs_(engine.prompter, [this] { return TopWindow(); }) {
  ViewSignals::Connect(this);
  // Video calls need the camera and microphone, once the user has allowed them.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  // Every window a page asks for comes to the view, which opens it or says it was blocked.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  if (warm_) load_.LocationChanged(TextOf(webkit_web_view_get_uri(view_)));
  area_.set_visible_window(false);
  if (warm_handover_) {
    warm_handover_->MoveInto(area_);
  } else {
    area_.add(*widget_);
  }
  widget_->show();
  // The place leaves its window only as the window closes, and the page leaves the place
  // first: the engine ends a page's full screen and the like only as its own widget leaves a
  // window, and otherwise trips over them once the window has gone.
  leaving_ = area_.signal_unrealize().connect(
      [this] {
        if (widget_->get_parent() == &area_) area_.remove();
      },
      false);
  load_.Changed.connect([this] { StatusTextChange.emit(load_.Status()); });
  load_.Notice.connect([this](const std::string& text) { StatusNotice.emit(text); });
  load_.ProgressEnd.connect([this] { ProgressChange.emit(-1, kProgressScale); });
  load_.ErrorPageDue.connect(sigc::mem_fun(*this, &WebKitView::ShowErrorPage));
  silence_.Silent.connect(sigc::mem_fun(*this, &WebKitView::ServerSilent));
  silence_.GaveUp.connect(sigc::mem_fun(*this, &WebKitView::ServerGaveUp));
  engine_.downloads.Started.connect(sigc::mem_fun(*this, &WebKitView::DownloadStarted));
  page_dialogs_.KeepsAskingAfterUserLeft.connect(sigc::mem_fun(*this, &WebKitView::EndPageForUser));
  // The load the user stayed from never starts, and the engine says nothing of its end. It
  // names the address it was asked for even so: the address box goes back to the page shown.
  page_dialogs_.Stayed.connect([this] {
    UserLoadEnded();
    ProgressChange.emit(-1, kProgressScale);
    if (page_.empty()) return;
    load_.LocationChanged(page_);
  });
  // Before the page's own handling, which may take the event.
  widget_->signal_button_press_event().connect([this](GdkEventButton*) { return UserActed(); }, false);
  widget_->signal_key_press_event().connect([this](GdkEventKey*) { return UserActed(); }, false);
  widget_->signal_key_press_event().connect(sigc::mem_fun(*this, &WebKitView::TabComing), false);
  ConnectPageInput(*widget_);
}

std::unique_ptr<WebKitView> WebKitView::RelatedTo(WebEngine::State& engine, WebKitWebView* opener) {
  auto* related = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_related_view(opener)));
  return std::make_unique<WebKitView>(engine, related);  // its page is the opener's to load
}

WebKitView::~WebKitView() {
  answer_wait_.disconnect();
  network_check_.disconnect();
  g_cancellable_cancel(checks_);
  g_object_unref(checks_);
  closing_.disconnect();
  handed_back_tab_.disconnect();
  focus_moves_.disconnect();
  warm_load_.disconnect();
  leaving_.disconnect();
  ending_page_.disconnect();
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
}

void WebKitView::ToggleCaretBrowsing() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_caret_browsing(settings, !webkit_settings_get_enable_caret_browsing(settings));
}

// A Tab the page does not take comes back to the window, which moves the focus on: but a page
// that has no further place for the focus gives it away itself as well, and the Tab handed
// back would move it a second time. The page's own move is the one kept.
bool WebKitView::TabComing(GdkEventKey* event) {
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab || event->keyval == GDK_KEY_KP_Tab;
  tab_ = tab ? std::optional<KeyPress>({event->time, event->keyval, event->state}) : std::nullopt;
  Gtk::Window* window = TopWindow();
  if (tab && window && window != focus_watched_) {
    focus_moves_.disconnect();
    focus_moves_ = window->signal_set_focus().connect(sigc::mem_fun(*this, &WebKitView::FocusMoving), false);
    focus_watched_ = window;
  }
  return false;
}

void WebKitView::FocusMoving(Gtk::Widget* focus) {
  // The page's own move comes from the engine, outside any event of the user's.
  GdkEvent* current = gtk_get_current_event();
  const bool by_the_page = current == nullptr;
  if (current) gdk_event_free(current);
  Gtk::Window* window = TopWindow();
  if (!by_the_page || !tab_ || !window || !focus || focus == widget_ || !widget_->has_focus()) return;
  handed_back_tab_.disconnect();
  handed_back_tab_ = window->signal_key_press_event().connect(
      [this, tab = *tab_](GdkEventKey* event) {
        handed_back_tab_.disconnect();
        return event->time == tab.time && event->keyval == tab.keyval && event->state == tab.state;
      },
      false);
  tab_.reset();
}

// What the page did before the user acted counts no more.
bool WebKitView::UserActed() {
  questions_.UserActed();
  runaway_.UserActed();
  ran_away_ = false;
  return false;
}

// A load the user asked for, through the window or the page, may bring one question. A
// frame's own navigation, reported here too, takes nothing from the user's load.
// A page that was stopped running away loads nothing more by itself.
bool WebKitView::Navigating(const NavigationRequest& request) {
  const bool commanded = std::exchange(commanded_load_, false);
  if (commanded) window_asked_ = request.uri;
  navigating_ = request.uri;
  if (!request.redirect && (commanded || request.user_gesture)) {
    loading_for_ = questions_.Action();
  } else if (ran_away_ && loading_for_ == 0) {
    return false;
  }
  load_.Navigating(request.uri, request.sends_form);
  return true;
}

// The engine drops a page's own load of a data address without a word; and a page that goes
// from address to address by itself is stopped, or it holds the window for good. The view
// still names the page being left as the load starts: the navigation names where it goes.
void WebKitView::LoadStarted(const std::string& uri) {
  ++load_turns_;
  load_started_at_ = std::chrono::steady_clock::now();
  engine_.processes.LookNow();  // the network process this load goes through is known
  instead_ = nullptr;
  load_committed_ = false;
  load_.Started(uri);
  if (loading_for_ != 0) return;
  if (g_strcmp0(g_uri_peek_scheme(navigating_.c_str()), "data") == 0 && navigating_ != window_asked_) {
    load_.Dropped(AskedForClosedAddress(navigating_));
  } else if (runaway_.PageStarted(RunawayLoads::Clock::now())) {
    ran_away_ = true;
    // Not from inside the engine's report of the load's start, which would go on regardless.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &WebKitView::StopRunaway));
  }
}

// The load may have come in meanwhile, and the next one been refused: whatever the engine
// says of its end, the status line says why the page stands.
void WebKitView::StopRunaway() {
  if (!ran_away_) return;  // the user acted first, and may have started a load of their own
  webkit_web_view_stop_loading(view_);
  load_.Dropped("The page was stopped: it went from address to address by itself.");
}

void WebKitView::LoadNews() {
  if (webkit_web_view_is_loading(view_)) {
    silence_.Heard();
  } else {
    silence_.Ended();
  }
}

// Before the page is in, its own server is silent; after, a server of a part of it.
void WebKitView::ServerSilent() {
  SetStatus(load_committed_ ? std::string("Waiting for the rest of the page: a server is not answering...")
                            : "Waiting for " + HostOf(navigating_) + ": the server is not answering...");
}

// The error page in the address's place ends the load the server left hanging; a page already
// in stays, with what the user may have typed in it, and only its load ends.
void WebKitView::ServerGaveUp() {
  if (!load_committed_) return LoadFailed(TextOf(webkit_web_view_get_uri(view_)), "the server stopped answering");
  load_.Stopping(true, "Stopped: a part of the page never came, its server stopped answering");
  webkit_web_view_stop_loading(view_);
}

void WebKitView::PageCommitted(const std::string& uri, const std::string& original) {
  load_committed_ = true;
  if (user_load_) focus_.UserLoadCommitted();
  user_load_ = nullptr;
  page_ = uri;
  ++pages_shown_;
  loading_for_ = 0;  // what the page does next is its own
  page_dialogs_.NewPage();
  load_.Committed(uri, original);
}

void WebKitView::LoadFailed(const std::string& uri, const std::string& reason) {
  focus_.Forget();
  load_.Failed(uri, reason);
}

// The engine fails a load with words of its own when its network process ends under it, and
// now and then the next load too, whose page's process still spoke to the process that ended.
// The first fails for that reason; the next, the user's, is tried once more. The page's
// process hears of the end a moment before the system shows the process ended: the cause is
// looked for a moment later.
void WebKitView::EngineFailedLoad(const std::string& uri, const std::string& reason, bool engines_words) {
  if (!engines_words) return LoadFailed(uri, reason);
  network_check_.disconnect();
  network_check_ = Glib::signal_timeout().connect(
      [this, uri, reason, turn = load_turns_] {
        // A load started since, or the user's going elsewhere, makes the failure old news.
        if (turn != load_turns_) return false;
        engine_.processes.LookNow();
        if (engine_.processes.NetworkEndedSince(load_started_at_)) {
          LoadFailed(uri, kNetworkStopped);
        } else if (user_load_ && !std::exchange(retried_, true) &&
                   engine_.processes.NetworkEndedSince(std::chrono::steady_clock::now() - kNetworkAftermath)) {
          RunUserLoad(load_turns_);
        } else {
          LoadFailed(uri, reason);
        }
        return false;
      },
      kNetworkSettles);
}

// The address the user asked for, which nothing of ours cancelled (Stop and the next load let
// go of it first), was cancelled in the engine: now and then, once in some dozens of loads, a
// site's untrusted certificate ends so, without a word of why. It is tried again, twice, and
// if cancelled each time the user is told. A load of another address cancelled is another's:
// the page's own, or one the user left.
void WebKitView::LoadCancelled(const std::string& uri) {
  if (!user_load_ || uri.empty() || uri != user_address_) return;
  if (++cancels_ > kCancelRetries) return LoadFailed(uri, "the load was cancelled");
  // Not from inside the engine's report of the load's end.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &WebKitView::RunUserLoad), load_turns_));
}

// The user's pending load starts, or starts again, unless the user has gone elsewhere since
// `turn`.
void WebKitView::RunUserLoad(std::uint64_t turn) {
  if (turn != load_turns_ || !user_load_) return;
  commanded_load_ = true;
  auto load = user_load_;  // the engine may report the load's end, which lets go of it, at once
  load();
}

void WebKitView::LoadLetGo() {
  if (auto instead = std::exchange(instead_, nullptr)) return instead();
  BecameDownload();
}

void WebKitView::BecameDownload() {
  UserLoadEnded();
  page_dialogs_.UserStays();
  load_.EndedWith();
}

// The user's load ended without a page of its own: what the page shown does next is its own.
void WebKitView::UserLoadEnded() {
  focus_.Forget();
  user_load_ = nullptr;
  loading_for_ = 0;
}

void WebKitView::ProcessEnded(WebKitWebProcessTerminationReason reason) {
  page_dialogs_.ProcessEnded();
  const bool for_user = std::exchange(ended_for_user_, false) && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  // The user's load waited for the page that was ended: it goes on, and there is nothing to
  // say of the page left behind.
  if (for_user && user_load_ && !closing_.connected()) return RunUserLoad(load_turns_);
  using End = LoadState::ProcessEnd;
  // The engine calls a process ended for its memory from outside a crash.
  const bool memory = engine_.processes.TakePageEndedForMemory() || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  load_.ProcessEnded(for_user ? End::NotAnswering : memory ? End::OutOfMemory : End::Crashed);
  if (closing_.connected()) AllowClose();
}

// The status line names a link while the pointer is over it, and empties as it leaves.
void WebKitView::PointerOver(const char* uri) {
  if (uri) {
    over_link_ = true;
    SetStatus(uri);
  } else if (std::exchange(over_link_, false)) {
    SetStatus("");
  }
}

void WebKitView::ShowPageDialog(WebKitScriptDialog* dialog) { page_dialogs_.Show(dialog, HostOf(page_)); }

// A browser window's page closes nothing itself: only the window's own close is let through.
void WebKitView::PageAsksToClose() {
  if (closing_.connected()) AllowClose();
}

// A response the engine shows no page for ends in a page of ours once the engine has let go
// of its load: the error page naming a server's error answer, or a player.
gboolean WebKitView::DecideResponse(WebKitResponsePolicyDecision* decision) {
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  switch (UseOf(decision)) {
    case ResponseUse::Engine: return FALSE;
    case ResponseUse::Show: webkit_policy_decision_use(policy); break;
    case ResponseUse::Save: webkit_policy_decision_download(policy); break;
    case ResponseUse::ErrorAnswer:
      instead_ = [this, uri = TextOf(webkit_uri_response_get_uri(response)), reason = AnswerReason(response)] {
        LoadFailed(uri, reason);
      };
      webkit_policy_decision_ignore(policy);
      break;
    case ResponseUse::Media: PlayIfPlayable(decision); break;
  }
  return TRUE;
}

// The decision waits for the engine's media element to say whether it plays the type.
void WebKitView::PlayIfPlayable(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const std::string type = TextOf(webkit_uri_response_get_mime_type(response));
  auto* check = new MediaCheck{this, WEBKIT_POLICY_DECISION(g_object_ref(decision)),
                               TextOf(webkit_uri_response_get_uri(response)), type.starts_with("video/"),
                               load_turns_, G_CANCELLABLE(g_object_ref(checks_))};
  // In a world of its own, out of the page's scripts' reach.
  webkit_web_view_evaluate_javascript(view_, MediaCheckScript(type).c_str(), -1, "kivo-media-check", nullptr,
                                      checks_, ViewSignals::OnMediaChecked, check);
}

void WebKitView::MediaChecked(const MediaCheck& check, bool playable) {
  WebKitPolicyDecision* decision = check.decision;
  // Another load has started since, or the user went elsewhere: this one's page is not wanted.
  if (check.turn != load_turns_) return webkit_policy_decision_ignore(decision);
  if (!playable) return webkit_policy_decision_download(decision);
  instead_ = [this, uri = check.uri, video = check.video] {
    webkit_web_view_load_alternate_html(view_, PlayerPage(uri, video).c_str(), uri.c_str(), nullptr);
  };
  webkit_policy_decision_ignore(decision);
}

// Going elsewhere is an action of the user's, and it ends the page's dialogs; a load of the
// user's still under way is no longer wanted.
void WebKitView::UserGoesElsewhere() {
  UserActed();
  ++load_turns_;
  instead_ = nullptr;
  page_dialogs_.UserLeaves();
  user_load_ = nullptr;
}

// Each command is the user's, and so is the load it starts.
void WebKitView::RunUserCommand(void (*load)(WebKitWebView*)) {
  UserGoesElsewhere();
  StartUserLoad([this, load] { load(view_); });
}

// The load is kept until its page is in: the page being left may hold its process up and have
// to be ended first; see EndPageForUser.
void WebKitView::StartUserLoad(std::function<void()> load, const std::string& address) {
  retried_ = false;
  cancels_ = 0;
  user_address_ = address;
  user_load_ = std::move(load);
  RunUserLoad(load_turns_);
}

// A page whose script is busy for good, or goes on putting up dialog after dialog once the user
// has gone elsewhere, holds its process up, and the engine never gets to what the user asked
// for, nor to Stop: the page's process is ended, and the user's load goes on in a new one.
void WebKitView::EndPageForUser() {
  if (ending_page_.connected()) return;
  const std::uint64_t page = pages_shown_;
  ending_page_ = Glib::signal_idle().connect([this, page] {
    // Another page may have come in the meantime.
    if (pages_shown_ != page) return false;
    ended_for_user_ = true;
    webkit_web_view_terminate_web_process(view_);
    return false;
  });
}

void WebKitView::ExpectAnswer(Unanswered end) {
  const std::uint64_t ping = ++pings_;
  webkit_web_view_evaluate_javascript(view_, "0", -1, "kivo-ping", nullptr, checks_, ViewSignals::OnPingAnswered,
                                      new Ping{this, ping, G_CANCELLABLE(g_object_ref(checks_))});
  awaited_ = Awaited{ping, end, pages_shown_};
  WaitForAnswer();
}

void WebKitView::WaitForAnswer() {
  answer_wait_.disconnect();
  answer_wait_ = Glib::signal_timeout().connect(
      [this] {
        awaited_->waited = true;
        CheckAnswer();
        return false;
      },
      static_cast<unsigned>(engine_.settings.unanswered_wait.count()));
}

// After a typed address the page left behind is ended, never the page the user's load
// brought in meanwhile; after Stop whatever page holds the process. A page window of the same
// process asking its user holds the process too.
void WebKitView::CheckAnswer() {
  if (!awaited_) return;
  const bool ends = awaited_->end == Unanswered::EndsAnyPage || pages_shown_ == awaited_->page;
  if (answered_ >= awaited_->ping || !ends) return awaited_.reset();
  if (!awaited_->waited) return;
  // Asked again later: the engine need not say the process's state again.
  if (webkit_web_view_get_is_web_process_responsive(view_) || engine_.page_windows.AnyAsking()) {
    if (!answer_wait_.connected()) WaitForAnswer();
    return;
  }
  awaited_.reset();
  EndPageForUser();
}

void WebKitView::Navigate(const std::string& address) {
  const auto uri = LoadableAddress(address, PathExists);
  if (!uri) return;
  if (const char* scheme = ForeignScheme(*uri)) {
    questions_.UserActed();
    OpenElsewhere(*uri, scheme);
    return;
  }
  UserGoesElsewhere();
  // A warm view taken over with this very page shows it already, or soon: loading it again
  // would blank it for a moment, or start its load over. Loaded, it is told as shown once the
  // caller is back; still loading, its load goes on, what the engine told of it before this
  // view listened told first.
  warm_load_.disconnect();
  if (std::exchange(warm_, false) && *uri == load_.Location()) {
    if (webkit_web_view_is_loading(view_)) {
      for (WebKitLoadEvent news : warm_handover_->EarlierLoadNews()) ViewSignals::OnLoadChanged(view_, news, this);
      return;
    }
    warm_load_ = Glib::signal_idle().connect([this, address = *uri] {
      load_.ShownAlready(address);
      return false;
    });
    return;
  }
  focus_.UserLoadStarted();
  ExpectAnswer(Unanswered::EndsPageLeft);
  StartUserLoad([this, uri = *uri] { webkit_web_view_load_uri(view_, uri.c_str()); }, *uri);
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
  focus_.UserLoadStarted();
  RunUserCommand([](WebKitWebView* view) { webkit_web_view_load_uri(view, kBlankPage); });
}

void WebKitView::Stop() {
  UserGoesElsewhere();
  UserLoadEnded();
  load_.Stopping(webkit_web_view_is_loading(view_));
  ExpectAnswer(Unanswered::EndsAnyPage);
  webkit_web_view_stop_loading(view_);
}

void WebKitView::Refresh() {
  if (!load_.PageFromForm()) return Reload();
  questions_.UserActed();
  const bool asked = questions_.AskFor(questions_.Action(), "This page was sent with form data. Send it again?",
                                       MessageIcon::Information, [this](Answer answer) {
                                         if (answer == Answer::Yes) Reload();
                                       });
  if (!asked) SetStatus("Not refreshed: answer the open question first.");
}

// After its web process has ended the view would reload an older page: the last address
// shown is loaded instead.
void WebKitView::Reload() {
  if (load_.ProcessGone() && !load_.Location().empty()) {
    Navigate(load_.Location());
  } else {
    RunUserCommand(webkit_web_view_reload);
  }
}

// The page is asked whether it lets the window go. One that does not answer, because it is
// busy or its process has gone, keeps nobody's window open: the window closes after a while
// unless the page is asking its user.
void WebKitView::TryClose() {
  if (load_.ProcessGone() || !webkit_web_view_get_is_web_process_responsive(view_)) return AllowClose();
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

void WebKitView::SetStatus(const std::string& text) { load_.Say(text); }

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
  questions_.AskFor(questions_.Action(), "Open " + uri + " with " + program->get_display_name() + "?",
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
  const std::string problem = "certificate of " + host + " cannot be trusted: " + CertificateReason(errors);
  const std::string reason = "the " + problem;
  std::shared_ptr<GTlsCertificate> held(G_TLS_CERTIFICATE(g_object_ref(certificate)), g_object_unref);
  const std::string ended = "Cannot open " + uri + ": " + reason;
  // The engine now and then tries the site again by itself while its question is open: the
  // question still decides.
  if (host == certificate_asked_) return load_.EndedWith(ended);
  // The engine's network process may hear of a certificate the user allowed only after the
  // load that followed the answer has reached the site: that load is tried again, once.
  if (engine_.sites.CertificateAllowed(host) && !std::exchange(certificate_retried_, true)) {
    Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &WebKitView::LoadSite), uri));
    return;
  }
  const bool asking =
      !engine_.sites.CertificateRefused(host) &&
      questions_.AskFor(
          loading_for_, "The " + problem + ". Someone may be pretending to be this site. Open it anyway?",
          MessageIcon::Warning, [this, uri, host, reason, held](Answer answer) {
            certificate_asked_.clear();
            if (answer != Answer::Yes) {
              engine_.sites.RefuseCertificate(host);
              load_.Failed(uri, reason);
              return;
            }
            engine_.sites.AllowCertificate(held.get(), host);
            certificate_retried_ = false;
            LoadSite(uri);
          });
  if (asking) {
    certificate_asked_ = host;
    load_.EndedWith(ended);
  } else {
    load_.Failed(uri, reason);
  }
}

void WebKitView::LoadSite(const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); }

// Asked once per site and kind while the program runs, and only while the page that asks is
// the one shown; anything else is refused. The site is the page's own: the address the view
// names changes as soon as a new load is asked for, while the old page still runs.
void WebKitView::AskPermission(WebKitPermissionRequest* request) {
  const std::string asked = PermissionAsked(request);
  const std::string site = HostOf(page_);
  if (asked.empty() || site.empty()) return Decide(request, false);
  if (const std::optional<bool> known = engine_.sites.Permission(site, asked)) return Decide(request, *known);
  std::shared_ptr<WebKitPermissionRequest> held(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), g_object_unref);
  const bool asking = questions_.Ask(
      "Let " + site + " " + asked + "?", MessageIcon::Warning,
      [this, held, site, asked, page = pages_shown_](Answer answer) {
        if (pages_shown_ != page) return Decide(held.get(), false);
        engine_.sites.Answered(site, asked, answer == Answer::Yes);
        Decide(held.get(), answer == Answer::Yes);
      });
  if (!asking) Decide(request, false);
}

// A page opens a window only for something the user did, one for each: a page cannot open
// windows by itself, nor a stack of them for one click.
GtkWidget* WebKitView::OpenPageWindow(const NavigationRequest& request) {
  if (!request.user_gesture || !NewWindowMayOpen(request.uri) || !questions_.TakeWindowAllowance()) {
    load_.Remark("The page tried to open a window; it was blocked.");
    return nullptr;
  }
  PageWindow& window = engine_.page_windows.Open(RelatedTo(engine_, view_));
  return GTK_WIDGET(window.EngineView());
}

// A file is saved only for something the user did, one for each: a page cannot put up save
// dialog after dialog by itself.
void WebKitView::DownloadStarted(Download& download) {
  if (download.View() != view_) return;
  download.StatusChange.connect(sigc::mem_fun(*this, &WebKitView::SetStatus));
  if (!questions_.TakeSaveAllowance()) download.Refuse("the page asked for it by itself");
}

}  // namespace kivo
