#pragma once

#include <gtkmm/eventbox.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "web/web_view.h"
#include "webkit/engine_state.h"
#include "webkit/load_state.h"
#include "webkit/load_watch.h"
#include "webkit/page_commands.h"
#include "webkit/page_dialogs.h"
#include "webkit/page_accessible.h"
#include "webkit/page_focus.h"
#include "webkit/policy.h"
#include "webkit/questions.h"
#include "webkit/warm_view.h"

namespace kivo {

struct ViewSignals;

// A question to the page's process, to see that it answers.
struct Ping {
  WebKitView* view;
  std::uint64_t number;
  GCancellable* gone;  // cancelled as the view goes
};

// A media check under way: the decision it holds, and for which address.
struct MediaCheck {
  WebKitView* view;
  WebKitPolicyDecision* decision;
  std::string uri;
  bool video;
  std::uint64_t turn;   // the view's load turn when it was asked
  GCancellable* gone;   // cancelled as the view goes
};

// A web view of the engine: owns its WebKitWebView and hands the engine's signals to the
// parts that decide about them.
class WebKitView : public WebView, public sigc::trackable {
 public:
  // The scale of the progress the view reports.
  static constexpr std::int32_t kProgressScale = 10000;

  // A view on the engine's `view`, which it owns from now on; `warm`, when given, is the
  // warm view's hand-over, `view` being the warm view with its page.
  WebKitView(WebEngine::State& engine, WebKitWebView* view, std::unique_ptr<WarmView::Handover> warm = nullptr);
  ~WebKitView() override;
  // A view for the window the page of `opener` asks for, related to it as the engine needs
  // for the two pages to talk.
  static std::unique_ptr<WebKitView> RelatedTo(WebEngine::State& engine, WebKitWebView* opener);

  Gtk::Widget& widget() override { return *widget_; }
  Gtk::Widget& area() override { return area_; }
  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Stop() override;
  void Refresh() override;
  std::string LocationURL() const override { return load_.Location(); }
  bool Loading() const override { return webkit_web_view_is_loading(view_); }
  void Find() override { finder_.Find(); }
  void FindNext() override { finder_.Next(); }
  void FindPrevious() override { finder_.Previous(); }
  double ZoomLevel() const override { return webkit_web_view_get_zoom_level(view_); }
  void SetZoomLevel(double level) override { webkit_web_view_set_zoom_level(view_, level); }
  void Print() override { printer_.Print(); }
  void ToggleCaretBrowsing() override;
  void TryClose() override;
  // The page has a dialog of its own open (alert, confirm, prompt, leave this page?).
  bool PageDialogOpen() const { return page_dialogs_.Open(); }

 private:
  friend struct ViewSignals;

  bool TabComing(GdkEventKey* event);
  void FocusMoving(Gtk::Widget* focus);
  bool UserActed();
  // The engine's news of the main page's load. Navigating says whether the navigation may go on.
  bool Navigating(const NavigationRequest& request);
  void LoadStarted(const std::string& uri);
  void StopRunaway();
  // The engine said something of the main page's load.
  void LoadNews();
  void ServerSilent();
  void ServerGaveUp();
  void PageCommitted(const std::string& uri, const std::string& original);
  void LoadFailed(const std::string& uri, const std::string& reason);
  // `engines_words`: the engine named no reason the browser knows.
  void EngineFailedLoad(const std::string& uri, const std::string& reason, bool engines_words);
  // The engine let go of the main page's load, for a download or for a decision of ours.
  void LoadLetGo();
  void LoadCancelled(const std::string& uri);
  void RunUserLoad(std::uint64_t turn);
  void BecameDownload();
  void UserLoadEnded();
  void ProcessEnded(WebKitWebProcessTerminationReason reason);
  // The pointer is over a link to `uri`, or over no link.
  void PointerOver(const char* uri);
  void ShowPageDialog(WebKitScriptDialog* dialog);
  // The page's own window.close().
  void PageAsksToClose();
  gboolean DecideResponse(WebKitResponsePolicyDecision* decision);
  // Sound or video the engine plays in a player page, else it is saved.
  void PlayIfPlayable(WebKitResponsePolicyDecision* decision);
  void MediaChecked(const MediaCheck& check, bool playable);
  // The user takes the view elsewhere.
  void UserGoesElsewhere();
  void RunUserCommand(void (*load)(WebKitWebView*));
  // `address`, when the load names one, is the address asked for.
  void StartUserLoad(std::function<void()> load, const std::string& address = {});
  void Reload();
  void EndPageForUser();
  // The page's process must answer the user's Stop or load in a while; see EndPageForUser.
  enum class Unanswered { EndsPageLeft, EndsAnyPage };
  void ExpectAnswer(Unanswered end);
  // Ends the page whose process left the ping unanswered, once its time is up and the engine
  // finds the process unresponsive too: a page that is only slow, or busy in another process
  // the engine moved to, is left alone.
  void CheckAnswer();
  void WaitForAnswer();
  void PageAnswered(std::uint64_t ping) { answered_ = std::max(answered_, ping); }
  void AllowClose();
  Gtk::Window* TopWindow();
  void SetStatus(const std::string& text);
  void ShowErrorPage(const std::string& uri, const std::string& reason);
  // Hands an address the engine cannot open to the desktop's program for it, after asking.
  void OpenElsewhere(const std::string& uri, const std::string& scheme);
  void AskAboutCertificate(const std::string& uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  // The site the user allowed, after the answer.
  void LoadSite(const std::string& uri);
  void AskPermission(WebKitPermissionRequest* request);
  // The engine's widget for the new page's window, or null where none may open.
  GtkWidget* OpenPageWindow(const NavigationRequest& request);
  void DownloadStarted(Download& download);

  WebEngine::State& engine_;
  WebKitWebView* view_;
  // The view came warm from the engine, its page loaded or loading out of sight, and no
  // address has been asked of it yet; see Navigate.
  bool warm_;
  sigc::connection warm_load_;
  std::unique_ptr<WarmView::Handover> warm_handover_;  // how a warm view comes out of hiding
  // The Tab the page was last given, until the focus leaves it.
  struct KeyPress {
    guint32 time;
    guint keyval;
    guint state;
  };
  std::optional<KeyPress> tab_;
  sigc::connection handed_back_tab_;  // the window is about to get a Tab the page has acted on
  sigc::connection focus_moves_;      // where the focus goes in the window the page is in
  Gtk::Window* focus_watched_ = nullptr;
  sigc::connection leaving_;  // the page leaves its place as the place leaves its window
  Gtk::Widget* widget_ = nullptr;
  Gtk::EventBox area_;
  Questions questions_;
  Finder finder_;
  Printer printer_;
  PageFocus focus_;
  PageAccessible accessible_;
  PageDialogs page_dialogs_;
  LoadState load_;
  std::string page_;           // the address of the page shown, as it committed
  std::uint64_t pages_shown_ = 0;
  bool over_link_ = false;
  bool commanded_load_ = false;    // the next navigation is one the window asked for
  std::uint64_t loading_for_ = 0;  // the user's action the load under way serves, or 0
  sigc::connection closing_;       // the window waits for the page to let it go
  // The user's pending load, kept until its page is in or it has failed: the page being left
  // may hold its process up and have to be ended first.
  std::function<void()> user_load_;
  // What comes in place of a main page's load we let go (an error page, a player).
  std::function<void()> instead_;
  GCancellable* checks_ = g_cancellable_new();  // questions to the page that outlive no view
  SilenceWatch silence_{engine_.settings.server_silence_notice, engine_.settings.server_silence_limit};
  RunawayLoads runaway_;
  // Main-page loads the engine started and the user's moves elsewhere: a decision made in an
  // earlier turn is not wanted any more.
  std::uint64_t load_turns_ = 0;
  std::chrono::steady_clock::time_point load_started_at_{};
  sigc::connection network_check_;  // a failure in the engine's words waits for its cause
  bool retried_ = false;            // the user's load was tried once more
  int cancels_ = 0;                 // ... and how often the engine cancelled it
  std::string certificate_asked_;    // the site whose certificate the user is asked about
  bool certificate_retried_ = false;  // a load after the user allowed one was tried again
  std::string user_address_;        // the address the user's pending load asked for, if it named one
  bool load_committed_ = false;      // the load under way has its page in
  bool ran_away_ = false;  // the page was stopped going from address to address by itself
  std::string window_asked_;  // the address of the last navigation the window asked for
  std::string navigating_;    // ... and of the last navigation of any kind
  std::uint64_t pings_ = 0, answered_ = 0;  // the pings sent and the last one answered
  struct Awaited {
    std::uint64_t ping;
    Unanswered end;
    std::uint64_t page;   // the page shown as it was sent
    bool waited = false;  // its time is up
  };
  std::optional<Awaited> awaited_;
  sigc::connection answer_wait_;
  sigc::connection ending_page_;   // the page's process is about to be ended
  bool ended_for_user_ = false;    // ... and has been, for the user's sake
};

}  // namespace kivo
