// How the load the user asked for goes: its turn, its retries, what comes in its place, the keyboard after it.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "webkit/load_state.h"
#include "webkit/load_watch.h"
#include "webkit/page_dialogs.h"
#include "webkit/page_focus.h"
#include "webkit/policy.h"
#include "webkit/process_watch.h"
#include "webkit/questions.h"

namespace kivo {

struct EngineSettings;

// The main page's loads of one view as the engine reports them, and the user's among them.
// The user's load is kept, pending, until its page is in or it has failed: the page being
// left may hold its process up and have to be ended first, and the engine now and then drops
// a load that is tried again. Each main-page load the engine starts, and each move of the
// user's elsewhere, is a new turn: a decision made in an earlier turn is not wanted any more.
class UserLoad : public sigc::trackable {
 public:
  UserLoad(WebKitWebView* view, Gtk::Widget& page, LoadState& load, Questions& questions, PageDialogs& dialogs,
           ProcessWatch& processes, const EngineSettings& settings);
  ~UserLoad() { network_check_.disconnect(); }
  UserLoad(const UserLoad&) = delete;
  UserLoad& operator=(const UserLoad&) = delete;

  // The turn of the load under way.
  std::uint64_t Turn() const { return turn_; }
  // The user's action the load under way serves, or 0 for the page's own doing.
  std::uint64_t Action() const { return action_; }
  // A load the user asked for has not yet had its page in, nor failed.
  bool Pending() const { return pending_.has_value(); }

  // The user acted on the page: what the page did before counts no more.
  void UserActed() { runaway_.UserActed(); }
  // The user takes the view elsewhere: a load of the user's still under way, and any decision
  // of an earlier turn, are no longer wanted.
  void GoesElsewhere();
  // The user's load: `load` starts it, again when it is tried again; `address`, when it names
  // one, is the address asked for. With `page_takes_keyboard` the page gets the keyboard once
  // it is in, unless the user has moved it or typed since.
  void Start(std::function<void()> load, const std::string& address, bool page_takes_keyboard);
  // The user's pending load starts again, its page's process having been ended for it.
  void RunAgain() { Run(turn_); }
  // The user stops the load under way: the engine is told next.
  void Stop();
  // The user stayed on the page instead of leaving it: the load never starts.
  void Stayed();
  // What comes in place of a main page's load the engine lets go (an error page, a player).
  void Instead(std::function<void()> page) { instead_ = std::move(page); }
  // The load failed for `reason`: its error page comes, and the keyboard stays where it is.
  void FailWith(const std::string& uri, const std::string& reason);

  // The engine's news of the main page's load. Navigating says whether the navigation may go on.
  bool Navigating(const NavigationRequest& request);
  void Changed(WebKitLoadEvent event);
  void LoadFailed(const std::string& uri, const GError* error);
  // The engine began or ended loading.
  void LoadingChanged();
  // Any news of the load under way: a server that sends something is not silent.
  void News();

 private:
  // The user's load until its page is in: how it runs, and how often it was tried again.
  struct PendingLoad {
    std::function<void()> run;
    bool tried_after_network_end = false;
    int cancels = 0;  // the engine cancelled it by itself
  };

  void Started();
  void Committed();
  void StopRunaway();
  void ServerSilent();
  void ServerSlow();
  // How the server of the load under way answers, `how`, while the user waits.
  void SayWaiting(const std::string& how);
  void ServerGaveUp();
  // The engine's network process was ended for its memory.
  void NetworkOutOfMemory();
  void EngineFailed(const std::string& uri, const std::string& reason, bool engines_words);
  void Cancelled(const std::string& uri);
  void LetGo();
  void Run(std::uint64_t turn);
  // The user's load ended without a page of its own: what the page shown does next is its own.
  void Ended();

  WebKitWebView* const view_;
  LoadState& load_;
  Questions& questions_;
  PageDialogs& dialogs_;
  ProcessWatch& processes_;
  PageFocus focus_;
  SilenceWatch silence_;
  RunawayLoads runaway_;
  std::optional<PendingLoad> pending_;
  std::uint64_t turn_ = 0;
  std::uint64_t action_ = 0;
  bool window_asks_ = false;  // the next navigation is one the window asked for
  std::function<void()> instead_;
  std::chrono::steady_clock::time_point started_at_{};
  sigc::connection network_check_;  // a failure in the engine's words waits for its cause
};

}  // namespace kivo
