// How the load the user asked for goes: its turn, its retries, what comes in its place, the keyboard after it.
#include "webkit/user_load.h"

#include <glibmm/main.h>

#include <utility>

#include "webkit/engine.h"
#include "webkit/network_receipts.h"
#include "webkit/pages.h"

namespace kivo {

namespace {

// How long after the network process's end the system shows it ended, at most; and how long
// after it a load may still fail for it.
constexpr unsigned kNetworkSettles = 200;
constexpr std::chrono::seconds kNetworkAftermath{10};
// How often a load the engine cancels by itself is tried again.
constexpr int kCancelRetries = 2;

std::string OriginalOfCurrent(WebKitWebView* view) {
  WebKitBackForwardListItem* item = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  return item ? TextOf(webkit_back_forward_list_item_get_original_uri(item)) : std::string();
}

}  // namespace

UserLoad::UserLoad(WebKitWebView* view, Gtk::Widget& page, LoadState& load, Questions& questions,
                   PageDialogs& dialogs, ProcessWatch& processes, const EngineSettings& settings)
    : view_(view),
      load_(load),
      questions_(questions),
      dialogs_(dialogs),
      processes_(processes),
      focus_(page),
      // The network process holds every connection of the engine's: bytes on any of them
      // count, another window's load's or a download's too, as the kernel knows connections and
      // not pages: a silent server is then said to answer slowly, and Stop still ends its load.
      silence_(settings.server_silence_notice, settings.server_silence_limit,
               [&processes](std::chrono::milliseconds within) {
                 const auto since = SinceLastReceived(processes.NetworkProcesses());
                 return since && *since < within;
               }) {
  silence_.Silent.connect(sigc::mem_fun(*this, &UserLoad::ServerSilent));
  silence_.Slow.connect(sigc::mem_fun(*this, &UserLoad::ServerSlow));
  silence_.GaveUp.connect(sigc::mem_fun(*this, &UserLoad::ServerGaveUp));
  processes_.NetworkEndedForMemory.connect(sigc::mem_fun(*this, &UserLoad::NetworkOutOfMemory));
}

void UserLoad::GoesElsewhere() {
  ++turn_;
  instead_ = nullptr;
  dialogs_.UserLeaves();
  pending_.reset();
}

// The load is kept until its page is in: the page being left may hold its process up and have
// to be ended first.
void UserLoad::Start(std::function<void()> load, const std::string& address, bool page_takes_keyboard) {
  if (page_takes_keyboard) focus_.UserLoadStarted();
  load_.UserAsks(address);
  pending_ = PendingLoad{std::move(load)};
  Run(turn_);
}

// The user's pending load starts, or starts again, unless the user has gone elsewhere since
// `turn`.
void UserLoad::Run(std::uint64_t turn) {
  if (turn != turn_ || !pending_) return;
  window_asks_ = true;
  auto run = pending_->run;  // the engine may report the load's end, which lets go of it, at once
  run();
}

void UserLoad::Stop() {
  GoesElsewhere();
  Ended();
  load_.Stopping(webkit_web_view_is_loading(view_));
}

void UserLoad::Stayed() {
  Ended();
  load_.Stayed();
}

void UserLoad::Ended() {
  focus_.Forget();
  pending_.reset();
  action_ = 0;
}

// A load the user asked for, through the window or the page, may bring one question. A
// frame's own navigation, reported here too, takes nothing from the user's load.
// A page that was stopped running away loads nothing more by itself.
bool UserLoad::Navigating(const NavigationRequest& request) {
  const bool for_window = std::exchange(window_asks_, false);
  if (!request.redirect && (for_window || request.user_gesture)) {
    action_ = questions_.Action();
  } else if (runaway_.RanAway() && action_ == 0) {
    return false;
  }
  load_.Navigating(request.uri, request.sends_form, for_window);
  return true;
}

void UserLoad::Changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED: Started(); break;
    case WEBKIT_LOAD_REDIRECTED: load_.Redirected(TextOf(webkit_web_view_get_uri(view_))); break;
    case WEBKIT_LOAD_COMMITTED: Committed(); break;
    case WEBKIT_LOAD_FINISHED: load_.Finished(webkit_web_view_is_loading(view_)); break;
  }
  News();
}

// The engine drops a page's own load of a data address without a word; and a page that goes
// from address to address by itself is stopped, or it holds the window for good.
void UserLoad::Started() {
  ++turn_;
  started_at_ = std::chrono::steady_clock::now();
  processes_.LookSoon();  // the network process this load goes through is known, once it is under way
  instead_ = nullptr;
  load_.Started(TextOf(webkit_web_view_get_uri(view_)));
  if (action_ != 0) return;
  if (g_strcmp0(g_uri_peek_scheme(load_.LoadingAddress().c_str()), "data") == 0 && !load_.LoadingForWindow()) {
    load_.Dropped(AskedForClosedAddress(load_.LoadingAddress()));
  } else if (runaway_.PageStarted(RunawayLoads::Clock::now())) {
    // Not from inside the engine's report of the load's start, which would go on regardless.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &UserLoad::StopRunaway));
  }
}

// The load may have come in meanwhile, and the next one been refused: whatever the engine
// says of its end, the status line says why the page stands.
void UserLoad::StopRunaway() {
  if (!runaway_.RanAway()) return;  // the user acted first, and may have started a load of their own
  webkit_web_view_stop_loading(view_);
  load_.Dropped("The page was stopped: it went from address to address by itself.");
}

void UserLoad::Committed() {
  if (pending_) focus_.UserLoadCommitted();
  pending_.reset();
  action_ = 0;  // what the page does next is its own
  dialogs_.NewPage();
  // The engine shows a page under a certificate it cannot trust only where the user allowed it.
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors{};
  const bool untrusted = webkit_web_view_get_tls_info(view_, &certificate, &errors) && errors != 0;
  load_.Committed(TextOf(webkit_web_view_get_uri(view_)), OriginalOfCurrent(view_), untrusted);
}

// A request the engine ended without a load of its own was the user's (the window's Back or
// Forward, a load stopped before it began): it has ended.
void UserLoad::LoadingChanged() {
  if (load_.LoadingChanged(webkit_web_view_is_loading(view_))) Ended();
  News();
}

void UserLoad::News() {
  if (webkit_web_view_is_loading(view_)) {
    silence_.Heard();
  } else {
    silence_.Ended();
  }
}

// Before the page is in, its own server is silent; after, a server of a part of it.
void UserLoad::ServerSilent() { SayWaiting("not answering"); }
void UserLoad::ServerSlow() { SayWaiting("answering slowly"); }

void UserLoad::SayWaiting(const std::string& how) {
  load_.Say(load_.PageIn() ? "Waiting for the rest of the page: a server is " + how + "..."
                           : "Waiting for " + HostOf(load_.LoadingAddress()) + ": the server is " + how + "...");
}

// The error page in the address's place ends the load the server left hanging; a page already
// in stays, with what the user may have typed in it, and only its load ends.
void UserLoad::ServerGaveUp() {
  if (!load_.PageIn()) return FailWith(TextOf(webkit_web_view_get_uri(view_)), "the server stopped answering");
  load_.Stopping(true, "Stopped: a part of the page never came, its server stopped answering");
  webkit_web_view_stop_loading(view_);
}

// The engine may end such a load as done, or leave it waiting for good, for a part of the page
// it will never have (WebKitGTK 2.50): the load ends now, as stopped for its memory, and is
// not tried again.
void UserLoad::NetworkOutOfMemory() {
  if (!webkit_web_view_is_loading(view_)) return;
  ++turn_;
  network_check_.disconnect();
  Ended();
  load_.Stopping(true, kLoadingOutOfMemory);
  webkit_web_view_stop_loading(view_);
}

void UserLoad::LoadFailed(const std::string& uri, const GError* error) {
  switch (KindOfFailure(error)) {
    case FailedLoad::Failed: EngineFailed(uri, FailureReason(error), !KnownFailure(error).has_value()); break;
    case FailedLoad::LetGo: LetGo(); break;
    case FailedLoad::Cancelled: Cancelled(uri); break;
    case FailedLoad::TakenOver: break;
  }
}

void UserLoad::FailWith(const std::string& uri, const std::string& reason) {
  focus_.Forget();
  load_.Failed(uri, reason);
}

// WebKitGTK 2.50 fails a load with words of its own when its network process ends under it,
// and now and then the next load too, whose page's process still spoke to the process that
// ended. The first fails for that reason; the next, the user's, is tried once more. The page's
// process hears of the end a moment before the system shows the process ended: the cause is
// looked for a moment later.
void UserLoad::EngineFailed(const std::string& uri, const std::string& reason, bool engines_words) {
  if (!engines_words) return FailWith(uri, reason);
  network_check_.disconnect();
  network_check_ = Glib::signal_timeout().connect(
      [this, uri, reason, turn = turn_] {
        // A load started since, or the user's going elsewhere, makes the failure old news.
        if (turn != turn_) return false;
        processes_.LookNow();
        // A load under way as the network process was ended for its memory has ended already.
        if (processes_.NetworkEndedForMemorySince(started_at_)) return false;
        if (processes_.NetworkEndedSince(started_at_)) {
          FailWith(uri, kNetworkStopped);
        } else if (pending_ && !std::exchange(pending_->tried_after_network_end, true) &&
                   processes_.NetworkEndedSince(std::chrono::steady_clock::now() - kNetworkAftermath)) {
          Run(turn_);
        } else {
          FailWith(uri, reason);
        }
        return false;
      },
      kNetworkSettles);
}

// The address the user asked for, which nothing of ours cancelled (Stop and the next load let
// go of it first), was cancelled in the engine: now and then, once in some dozens of loads,
// WebKitGTK 2.50 ends a load to a site with an untrusted certificate so, without a word of
// why. It is tried again, twice, and if cancelled each time the user is told. A load of
// another address cancelled is another's: the page's own, or one the user left.
void UserLoad::Cancelled(const std::string& uri) {
  if (!pending_ || uri.empty() || uri != load_.UserAddress()) return;
  if (++pending_->cancels > kCancelRetries) return FailWith(uri, "the load was cancelled");
  // Not from inside the engine's report of the load's end.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &UserLoad::Run), turn_));
}

// The engine let go of the main page's load, for a page of ours instead or for a download.
void UserLoad::LetGo() {
  if (auto instead = std::exchange(instead_, nullptr)) return instead();
  Ended();
  dialogs_.UserStays();
  load_.EndedWith();
}

}  // namespace kivo
