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

// Far more than the status line shows; a longer text only costs time to lay out.
constexpr std::size_t kStatusLength = 1000;

bool PathExists(const std::string& path) { return Glib::file_test(path, Glib::FILE_TEST_EXISTS); }

}  // namespace

WebKitView::WebKitView(WebEngine::State& engine, WebEngine::State::WarmView warm)
    : engine_(engine),
      view_(warm.view ? warm.view
                      : WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(engine.context)))),
      warm_(warm.view != nullptr),
      warm_window_(warm.window),
      widget_(Glib::wrap(GTK_WIDGET(view_))),
      questions_(engine.prompter, [this] { return TopWindow(); }),
      finder_(view_, questions_, [this](const std::string& text) { SetStatus(text); }),
      page_dialogs_(engine.prompter, [this] { return TopWindow(); }) {
  ViewSignals::Connect(this);
  // Video calls need the camera and microphone, once the user has allowed them.
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  if (warm_) location_ = TextOf(webkit_web_view_get_uri(view_));
  area_.set_visible_window(false);
  if (warm_window_) {
    moving_in_ = area_.signal_realize().connect(sigc::mem_fun(*this, &WebKitView::MoveIn), true);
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
  load_.StatusChange.connect(sigc::mem_fun(*this, &WebKitView::SetStatus));
  load_.ProgressEnd.connect([this] { ProgressChange.emit(-1, kProgressScale); });
  load_.ErrorPageDue.connect(sigc::mem_fun(*this, &WebKitView::ShowErrorPage));
  engine_.downloads.Started.connect(sigc::mem_fun(*this, &WebKitView::DownloadStarted));
  page_dialogs_.KeptTalking.connect(sigc::mem_fun(*this, &WebKitView::EndTalkingPage));
  // The load the user stayed from never starts, and the engine says nothing of its end. It
  // names the address it was asked for even so: the address box goes back to the page shown.
  page_dialogs_.Stayed.connect([this] {
    ProgressChange.emit(-1, kProgressScale);
    if (page_.empty()) return;
    location_ = page_;
    StatusTextChange.emit(status_);
  });
  // Before the page's own handling, which may take the event.
  widget_->signal_button_press_event().connect([this](GdkEventButton*) { return UserActed(); }, false);
  widget_->signal_key_press_event().connect([this](GdkEventKey*) { return UserActed(); }, false);
  widget_->signal_key_press_event().connect(sigc::mem_fun(*this, &WebKitView::TabComing), false);
  ConnectPageInput(*widget_);
}

WebKitView::~WebKitView() {
  closing_.disconnect();
  handed_back_tab_.disconnect();
  focus_moves_.disconnect();
  warm_load_.disconnect();
  moving_in_.disconnect();
  leaving_.disconnect();
  ending_page_.disconnect();
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  if (warm_window_) gtk_widget_destroy(warm_window_);
}

// The warm view drew its page in a hidden window and moves into this one still realized, so
// the window shows that picture as soon as it maps. Taken out and put back, the view would be
// unrealized: the engine would drop the picture, and paint again only when the page changed.
// GTK keeps a widget realized only in a move between realized parents, hence the move as the
// view's place here is realized. Until then the window sizes only the place, and the page
// keeps the size it drew at.
void WebKitView::MoveIn() {
  moving_in_.disconnect();
  // The page's accessible object keeps the parent it was made with, the hidden window's: a
  // screen reader walking up from the page would end at a window that is gone.
  atk_object_set_parent(gtk_widget_get_accessible(GTK_WIDGET(view_)), gtk_widget_get_accessible(GTK_WIDGET(area_.gobj())));
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_reparent(GTK_WIDGET(view_), GTK_WIDGET(area_.gobj()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  widget_->set_size_request(-1, -1);
  gtk_widget_destroy(std::exchange(warm_window_, nullptr));
  // The window gave the page the focus before the page was in it, and the page took it in
  // the hidden window instead.
  Gtk::Window* window = TopWindow();
  if (window && window->get_focus() == widget_) widget_->grab_focus();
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

bool WebKitView::UserActed() {
  questions_.UserActed();
  return false;
}

// Going elsewhere is an action of the user's, and it ends the page's dialogs; a load of the
// user's still under way is no longer wanted.
void WebKitView::Leaving() {
  questions_.UserActed();
  page_dialogs_.UserLeaves();
  going_ = nullptr;
}

// Each command is the user's, and so is the load it starts.
void WebKitView::Commanded(void (*load)(WebKitWebView*)) {
  Leaving();
  Load([this, load] { load(view_); });
}

// The load is kept until its page is in: the page being left may hold its process up and have
// to be ended first; see EndTalkingPage.
void WebKitView::Load(std::function<void()> load) {
  commanded_load_ = true;
  going_ = std::move(load);
  auto start = going_;  // the engine may report the load's end, which lets go of it, at once
  start();
}

// A page whose script goes on putting up dialog after dialog once the user has gone elsewhere
// holds its process up, and the engine never gets to what the user asked for, nor to Stop: the
// page's process is ended, and the user's load goes on in a new one.
void WebKitView::EndTalkingPage() {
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
  Load([this, uri = *uri] { webkit_web_view_load_uri(view_, uri.c_str()); });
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
      [this, asked = page_dialogs_.LeaveQuestions()] {
        if (page_dialogs_.Open()) return true;
        // The user answered the page's question: Leave closes through the engine, Stay keeps.
        if (page_dialogs_.LeaveQuestions() == asked) AllowClose();
        return false;
      },
      static_cast<unsigned>(engine_.close_wait.count()));
  webkit_web_view_try_close(view_);
}

void WebKitView::AllowClose() {
  closing_.disconnect();
  CloseAllowed.emit();
}

// The page's place is in its window from the start, the page itself only once it moves in.
Gtk::Window* WebKitView::TopWindow() { return dynamic_cast<Gtk::Window*>(area_.get_toplevel()); }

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
  const std::string problem = "certificate of " + host + " cannot be trusted: " + CertificateReason(errors);
  const std::string reason = "the " + problem;
  std::shared_ptr<GTlsCertificate> held(G_TLS_CERTIFICATE(g_object_ref(certificate)), g_object_unref);
  const bool asking =
      !engine_.certificates_refused.contains(host) &&
      questions_.AskLater(
          loading_for_, "The " + problem + ". Someone may be pretending to be this site. Open it anyway?",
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
// the one shown; anything else is refused. The site is the page's own: the address the view
// names changes as soon as a new load is asked for, while the old page still runs.
void WebKitView::AskPermission(WebKitPermissionRequest* request) {
  const std::string asked = PermissionAsked(request);
  const std::string site = HostOf(page_);
  if (asked.empty() || site.empty()) return Decide(request, false);
  const auto known = engine_.permissions.find({site, asked});
  if (known != engine_.permissions.end()) return Decide(request, known->second);
  std::shared_ptr<WebKitPermissionRequest> held(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), g_object_unref);
  const bool asking = questions_.AskForPage(
      "Let " + site + " " + asked + "?", MessageIcon::Warning,
      [this, held, site, asked, page = pages_shown_](Answer answer) {
        if (pages_shown_ != page) return Decide(held.get(), false);
        engine_.permissions[{site, asked}] = answer == Answer::Yes;
        Decide(held.get(), answer == Answer::Yes);
      });
  if (!asking) Decide(request, false);
}

// A file is saved only for something the user did, one for each: a page cannot put up save
// dialog after dialog by itself.
void WebKitView::DownloadStarted(Download& download) {
  if (download.View() != view_) return;
  download.StatusChange.connect(sigc::mem_fun(*this, &WebKitView::SetStatus));
  if (!questions_.MaySave()) download.Refuse("the page asked for it by itself");
}

}  // namespace kivo
