// What the status line says of a load, and which address is which, as the engine reports them.
#include "webkit/load_state.h"

#include <glib.h>

#include <utility>

#include "web/addresses.h"
#include "webkit/pages.h"
#include "webkit/policy.h"

namespace kivo {

namespace {

// Far more than the status line shows; a longer text only costs time to lay out.
constexpr std::size_t kStatusLength = 1000;

bool HasPort(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  return parsed && g_uri_get_port(parsed) != -1;
}

}  // namespace

template <typename Change>
void LoadState::Tell(Change change) {
  const std::string status = Status();
  const std::string location = location_;
  change();
  if (Status() != status || location_ != location) Changed.emit();
}

// A status text is readable text of a sensible length, whatever bytes an address held.
void LoadState::SetWords(const std::string& status) { words_ = Readable(status, kStatusLength); }

// While a web process restarts the engine names no address; the last one known stays.
void LoadState::SetLocation(const std::string& uri) {
  if (!uri.empty()) location_ = uri;
}

void LoadState::Say(const std::string& status) {
  Tell([&] { SetWords(status); });
}

void LoadState::Announce(const std::string& status) {
  Say(status);
  Notice.emit(words_);
}

void LoadState::Remark(const std::string& status) {
  Say(status);
  if (end_ && end_->how == Ending::Done) {
    end_ = End{Ending::Remarked, "Done. " + words_};
  } else if (!end_) {
    Notice.emit(words_);
  }
}

void LoadState::PointingAt(const std::string& uri) {
  Tell([&] { link_ = Readable(uri, kStatusLength); });
}

void LoadState::LocationChanged(const std::string& uri) {
  Tell([&] { SetLocation(uri); });
}

void LoadState::ShownAlready(const std::string& uri) {
  end_.reset();
  Tell([&] {
    SetLocation(uri);
    SetWords("Done");
  });
  ProgressEnd.emit();
}

void LoadState::Stayed() {
  next_.reset();
  ProgressEnd.emit();
  LocationChanged(page_shown_);
}

void LoadState::Navigating(const std::string& uri, bool sends_form, bool for_window) {
  next_ = Next{uri, sends_form, for_window};
}

void LoadState::Started(const std::string& uri) {
  load_began_ = true;
  process_ended_ = false;
  page_in_ = false;
  // When a link is followed, the engine still names the page being left as its load starts:
  // the load is of the address its navigation asked for.
  const Next next = std::exchange(next_, std::nullopt).value_or(Next{uri, false, false});
  loading_ = next.uri;
  loading_for_window_ = next.for_window;
  loading_form_ = next.sends_form;
  if (!error_page_for_.empty() && error_page_for_ == uri) {
    // The error page keeps the reason in the status line.
    error_page_for_.clear();
    return;
  }
  error_page_for_.clear();
  end_ = End{Ending::Done, "Done"};
  redirects_ = 0;
  Say("Opening page " + loading_ + "...");
}

void LoadState::Redirected(const std::string& uri) {
  ++redirects_;
  next_.reset();  // the server's, not a navigation of its own
  Say("Redirecting to " + uri + "...");
}

void LoadState::Committed(const std::string& uri, const std::string& original, bool untrusted_certificate) {
  page_in_ = true;
  // Nothing else shows that the page may not come from the site it names.
  page_warning_ = untrusted_certificate ? "The certificate of " + HostOf(uri) +
                                              " cannot be trusted; you chose to open the site anyway."
                                        : std::string();
  page_from_form_ = std::exchange(loading_form_, false);
  page_shown_ = uri;
  ++pages_shown_;
  // The engine shows a blank page, and reports no failure, for an address on a port it keeps
  // closed (WebKitGTK 2.50); in the history it keeps the blank page, with the address as its
  // original, which is all there is to go by when the user goes back to it. A site that
  // sends the browser to a blank page does so by a redirect, and a link to the blank page
  // itself asks for it.
  const std::string& asked = loading_ == kBlankPage && !original.empty() ? original : loading_;
  if (uri == kBlankPage && redirects_ == 0 && HasPort(asked)) Failed(asked, kRestrictedPort);
  // The address follows the page that came in, whatever was named before.
  LocationChanged(uri);
}

void LoadState::Finished(bool newer_load) {
  // The end of a load that a newer one has replaced says nothing about the newer one.
  if (newer_load) return;
  if (const std::optional<End> end = std::exchange(end_, std::nullopt)) {
    Say(EndWords(*end));
    if (end->how != Ending::Done || !page_warning_.empty()) Notice.emit(words_);
  }
  ProgressEnd.emit();
}

// WebKitGTK 2.50 reports no load at all for Back or Forward between two addresses of one page
// (a part of it, an address the page gave itself): it is loading for a moment, and says so
// before any load of its own starts.
bool LoadState::LoadingChanged(bool loading) {
  if (std::exchange(engine_loading_, loading) == loading) return false;
  const bool began = std::exchange(load_began_, false);
  if (loading || began) return false;
  next_.reset();
  if (!end_) end_ = End{Ending::Done, "Done"};
  Finished(false);
  return true;
}

// A page's warning goes with its load's end, unless the load ended with words of its own.
std::string LoadState::EndWords(const End& end) const {
  if (end.how == Ending::Said || page_warning_.empty()) return end.words;
  return (end.how == Ending::Done ? "Done." : end.words) + " " + page_warning_;
}

void LoadState::Failed(const std::string& uri, const std::string& reason) {
  // The engine names no reason of its own when a site redirects for ever.
  const std::string why = redirects_ >= kEngineRedirectLimit ? kRedirectLoop : reason;
  EndedWith("Cannot open " + uri + ": " + why);
  error_page_for_ = uri;
  ErrorPageDue.emit(uri, why);
}

// A navigation asked for since, a frame's, or one that never started, is not the next load's.
void LoadState::EndedWith(const std::string& status) {
  end_.reset();
  next_.reset();
  if (status.empty()) return;
  Say(status);
  Notice.emit(words_);
}

void LoadState::Stopping(bool loading, const std::string& status) {
  if (loading) end_ = End{Ending::Said, status};
}

void LoadState::Dropped(const std::string& status) {
  EndedWith(status);
  ProgressEnd.emit();
}

void LoadState::ProcessEnded(ProcessEnd why) {
  process_ended_ = true;
  switch (why) {
    case ProcessEnd::Crashed: EndedWith("The page stopped working. Press Refresh."); break;
    case ProcessEnd::OutOfMemory: EndedWith("The page used too much memory and was stopped. Press Refresh."); break;
    case ProcessEnd::NotAnswering: EndedWith("The page was not answering and was stopped. Press Refresh."); break;
  }
  ProgressEnd.emit();
}

}  // namespace kivo
