// What the status line and the progress bar say of one view's loads, and every address it knows.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

// Reasons the engine does not name itself.
inline constexpr const char* kRedirectLoop = "the site sends the browser round in a circle";
inline constexpr const char* kRestrictedPort = "the address uses a port that browsers keep closed for safety";

// The status line's words and the addresses of one view, fed the engine's events in the order
// it reports them. Every load ends in one truthful state: "Done", "Stopped", the reason it
// failed, or the end of the page's process. The link under the pointer is a message of its
// own, shown over the load's words while the pointer is on it. Changed is told only when the
// status line's text or the page's address changed.
class LoadState : public sigc::trackable {
 public:
  // How many redirects the engine follows before it gives up on a load.
  static constexpr int kEngineRedirectLimit = 20;

  // The status line's text: the link under the pointer, else the load's words.
  const std::string& Status() const { return link_.empty() ? words_ : link_; }
  // The address the address box follows: the page's, moves within it included.
  const std::string& Location() const { return location_; }
  // The page shown, as it committed, and how many pages have come in: a decision asked of one
  // page is not wanted of the next.
  const std::string& PageShown() const { return page_shown_; }
  std::uint64_t PagesShown() const { return pages_shown_; }
  // The address of the load under way as its navigation asked for it; kept until the next
  // load starts. The engine itself still names the page being left as a link's load starts.
  const std::string& LoadingAddress() const { return loading_; }
  // The load under way is one the window asked for, not the page.
  bool LoadingForWindow() const { return loading_for_window_; }
  // The load under way has its page in.
  bool PageIn() const { return page_in_; }
  // The address the user asked the pending load for, when it names one.
  const std::string& UserAddress() const { return user_address_; }

  // Any other news for the status line: a download, a question, a page kept from something.
  void Say(const std::string& status);
  // News the user asked for (a search's matches, a setting turned on or off): said now, and
  // told at once to a user who cannot see the status line.
  void Announce(const std::string& status);
  // News of the page that the status line keeps: said now, and again at the end of the load
  // under way, after "Done".
  void Remark(const std::string& status);
  // The pointer is over a link to `uri`, or over none when it is empty.
  void PointingAt(const std::string& uri);
  // The engine names another address for the page (a new page, a move within it, a page the
  // user stayed on).
  void LocationChanged(const std::string& uri);
  // The page at `uri` is shown already, loaded before anyone asked for it.
  void ShownAlready(const std::string& uri);
  // The user stayed on the page shown instead of leaving it: the load never starts, and the
  // engine says nothing of its end, though it names the address it was asked for.
  void Stayed();
  // The user asks for a load of `address`, or of no address of its own (Back, Refresh).
  void UserAsks(const std::string& address) { user_address_ = address; }

  // A navigation is about to start: where it goes, whether it sends a form, and whether the
  // window asked for it.
  void Navigating(const std::string& uri, bool sends_form, bool for_window = false);
  // `uri` is what the engine names as the load starts.
  void Started(const std::string& uri);
  void Redirected(const std::string& uri);
  // `original`, when known, is the address first asked for the page that committed;
  // `untrusted_certificate` when it came under a certificate the user chose to open it with.
  void Committed(const std::string& uri, const std::string& original = {}, bool untrusted_certificate = false);
  // The engine's end of a load; `newer_load` when another has already started in its place.
  void Finished(bool newer_load);
  // The engine says whether it is loading. A request it ends without starting a load for it (a
  // move within the page shown, a load stopped before it began) ends as a load does; then
  // true.
  bool LoadingChanged(bool loading);
  // The load failed for `reason`; the error page takes its address's place.
  void Failed(const std::string& uri, const std::string& reason);
  // The load ended with `status`, or as the status line already says when it is empty (a
  // download, a question the user answers).
  void EndedWith(const std::string& status = {});
  // The load under way is stopped (Stop pressed, or for `status`), if `loading`.
  void Stopping(bool loading, const std::string& status = "Stopped");
  // The engine dropped the load without a word of its own: `status` says why.
  void Dropped(const std::string& status);
  // Why a page's process ended.
  enum class ProcessEnd { Crashed, OutOfMemory, NotAnswering };
  void ProcessEnded(ProcessEnd why);

  // The page shown was the answer to a form: Refresh sends it again.
  bool PageFromForm() const { return page_from_form_; }
  // The page's process has ended, and no load has started since.
  bool ProcessGone() const { return process_ended_; }

  sigc::signal<void()> Changed;
  // News in the status line that cannot wait for the user to read it there: how a load
  // ended, when not with its page, and what the page was kept from doing.
  sigc::signal<void(const std::string&)> Notice;
  // The progress bar goes back to its start.
  sigc::signal<void()> ProgressEnd;
  // The built-in error page is due in the address's place.
  sigc::signal<void(const std::string& uri, const std::string& reason)> ErrorPageDue;

 private:
  // What the status line says as the load under way ends.
  enum class Ending {
    Done,      // "Done"
    Remarked,  // "Done", and what the page was kept from meanwhile
    Said,      // words of their own: "Stopped", and the like
  };
  struct End {
    Ending how;
    std::string words;
  };
  // A navigation about to start.
  struct Next {
    std::string uri;
    bool sends_form;
    bool for_window;
  };
  // Runs `change` and tells Changed if the status line's text or the address changed.
  template <typename Change>
  void Tell(Change change);
  void SetWords(const std::string& status);
  void SetLocation(const std::string& uri);
  // The status line's words as the load under way ends.
  std::string EndWords(const End& end) const;

  std::string words_;  // the load's words
  std::string link_;   // the link under the pointer
  std::string location_;
  std::string page_shown_;
  std::string page_warning_;  // said with each end of the page shown's loads
  std::uint64_t pages_shown_ = 0;
  std::string user_address_;
  // What the status line says when the load under way ends; nothing when it already says it.
  std::optional<End> end_;
  std::optional<Next> next_;
  std::string loading_;
  bool loading_for_window_ = false;
  bool loading_form_ = false;
  bool page_in_ = false;
  bool page_from_form_ = false;  // the page shown was the answer to a form
  std::string error_page_for_;   // the address whose error page is about to load
  int redirects_ = 0;            // in the load under way
  bool engine_loading_ = false;
  bool load_began_ = false;      // since the engine last began loading
  bool process_ended_ = false;
};

}  // namespace kivo
