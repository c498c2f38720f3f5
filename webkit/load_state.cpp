#include "webkit/load_state.h"

#include <glib.h>

#include <utility>

#include "web/addresses.h"
#include "webkit/pages.h"

namespace kivo {

namespace {

// Far more than the status line shows; a longer text only costs time to lay out.
constexpr std::size_t kStatusLength = 1000;

bool HasPort(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  return parsed && g_uri_get_port(parsed) != -1;
}

}  // namespace

// A status text is readable text of a sensible length, whatever bytes an address held.
void LoadState::Say(const std::string& status) {
  status_ = Readable(status, kStatusLength);
  Changed.emit();
}

void LoadState::Remark(const std::string& status) {
  Say(status);
  if (end_status_ == "Done") {
    end_status_ = "Done. " + status;
  } else if (!end_status_) {
    Notice.emit(status_);
  }
}

// While a web process restarts the engine names no address; the last one known stays.
void LoadState::LocationChanged(const std::string& uri) {
  if (uri.empty() || uri == location_) return;
  location_ = uri;
  Changed.emit();
}

void LoadState::ShownAlready(const std::string& uri) {
  location_ = uri;
  end_status_.reset();
  Say("Done");
  ProgressEnd.emit();
}

void LoadState::Navigating(const std::string& uri, bool sends_form) {
  opening_ = uri;
  opening_form_ = sends_form;
}

void LoadState::Started(const std::string& uri) {
  process_ended_ = false;
  loading_ = uri;
  if (!error_page_for_.empty() && error_page_for_ == uri) {
    // The error page keeps the reason in the status line.
    error_page_for_.clear();
    loading_.clear();
    return;
  }
  error_page_for_.clear();
  end_status_ = "Done";
  redirects_ = 0;
  // When a link is followed, the view still names the page being left as its load starts.
  Say("Opening page " + (opening_.empty() ? uri : opening_) + "...");
  opening_.clear();
}

void LoadState::Redirected(const std::string& uri) {
  ++redirects_;
  Say("Redirecting to " + uri + "...");
}

void LoadState::Committed(const std::string& uri, const std::string& original) {
  page_from_form_ = std::exchange(opening_form_, false);
  // The engine shows a blank page, and reports no failure, for an address on a port it keeps
  // closed; in the history it keeps the blank page, with the address as its original, which
  // is all there is to go by when the user goes back to it. A site that sends the browser to
  // a blank page does so by a redirect.
  const std::string& asked = loading_ == kBlankPage && !original.empty() ? original : loading_;
  if (uri == kBlankPage && redirects_ == 0 && HasPort(asked)) Failed(asked, kRestrictedPort);
  loading_.clear();
  // The address follows the page that came in, whatever was named before.
  LocationChanged(uri);
}

void LoadState::Finished(bool newer_load) {
  // The end of a load that a newer one has replaced says nothing about the newer one.
  if (newer_load) return;
  if (end_status_) Say(*end_status_);
  if (end_status_ && *end_status_ != "Done") Notice.emit(status_);
  end_status_.reset();
  ProgressEnd.emit();
}

void LoadState::Failed(const std::string& uri, const std::string& reason) {
  // The engine names no reason of its own when a site redirects for ever.
  const std::string why = redirects_ >= kEngineRedirectLimit ? kRedirectLoop : reason;
  EndedWith("Cannot open " + uri + ": " + why);
  error_page_for_ = uri;
  ErrorPageDue.emit(uri, why);
}

void LoadState::EndedWith(const std::string& status) {
  end_status_.reset();
  if (status.empty()) return;
  Say(status);
  Notice.emit(status_);
}

void LoadState::Stopping(bool loading, const std::string& status) {
  if (loading) end_status_ = status;
}

void LoadState::Dropped(const std::string& status) {
  EndedWith(status);
  loading_.clear();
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
