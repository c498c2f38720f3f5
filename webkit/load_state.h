#pragma once

#include <sigc++/signal.h>

#include <optional>
#include <string>

namespace kivo {

// Reasons the engine does not name itself.
inline constexpr const char* kRedirectLoop = "the site sends the browser round in a circle";
inline constexpr const char* kRestrictedPort = "the address uses a port that browsers keep closed for safety";

// What the status line and the progress bar say about the loads of one view, and the address
// of its page, fed the engine's events in the order it reports them. Every load ends in one
// truthful state: "Done", "Stopped", the reason it failed, or the end of the page's process.
// Each change of the status or the address is told once, through Changed.
class LoadState {
 public:
  // How many redirects the engine follows before it gives up on a load.
  static constexpr int kEngineRedirectLimit = 20;

  // The status line's text and the page's address.
  const std::string& Status() const { return status_; }
  const std::string& Location() const { return location_; }
  // Any other news for the status line: a link under the pointer, a download, a question.
  void Say(const std::string& status);
  // News of the page that the status line keeps: said now, and again at the end of the load
  // under way, after "Done".
  void Remark(const std::string& status);
  // The engine names another address for the page (a new page, a move within it, a page the
  // user stayed on).
  void LocationChanged(const std::string& uri);
  // The page at `uri` is shown already, loaded before anyone asked for it.
  void ShownAlready(const std::string& uri);

  // A navigation is about to start: where it goes, and whether it sends a form.
  void Navigating(const std::string& uri, bool sends_form);
  void Started(const std::string& uri);
  void Redirected(const std::string& uri);
  // `original`, when known, is the address first asked for the page that committed.
  void Committed(const std::string& uri, const std::string& original = {});
  // The engine's end of a load; `newer_load` when another has already started in its place.
  void Finished(bool newer_load);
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
  std::string status_;
  std::string location_;
  // What the status line says when the load under way ends; nothing when it already says it.
  std::optional<std::string> end_status_;
  std::string opening_;          // where the navigation about to start goes
  bool opening_form_ = false;    // ... and whether it sends a form
  bool page_from_form_ = false;  // the page shown was the answer to a form
  std::string error_page_for_;   // the address whose error page is about to load
  std::string loading_;          // the address of the load under way, until it commits
  int redirects_ = 0;            // in the load under way
  bool process_ended_ = false;
};

}  // namespace kivo
