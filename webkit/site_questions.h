// Which questions about a site the user is asked: its untrusted certificate, a permission, another program, more files.
#pragma once

#include <sigc++/functors/slot.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>

#include "webkit/downloads.h"
#include "webkit/load_state.h"
#include "webkit/questions.h"
#include "webkit/site_decisions.h"
#include "webkit/user_load.h"

namespace kivo {

// The questions one view asks about sites, over the decisions the user made: a certificate
// the engine cannot trust, what a page asks to be allowed, an address for another program, and
// a page's further downloads. Each origin is asked about until the user answers.
class SiteQuestions : public sigc::trackable {
 public:
  SiteQuestions(WebKitWebView* view, Questions& questions, SiteDecisions& decisions, LoadState& load,
                const UserLoad& user_load, Downloads& downloads);
  // Downloads still waiting for an answer that will not come are refused.
  ~SiteQuestions();
  SiteQuestions(const SiteQuestions&) = delete;
  SiteQuestions& operator=(const SiteQuestions&) = delete;

  // The engine's load-failed-with-tls-errors.
  void CertificateFailed(const std::string& uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  // The engine's permission-request; answered now or once the user has.
  void PermissionRequested(WebKitPermissionRequest* request);
  // Hands an address the engine cannot open to the desktop's program for it, after asking.
  void OpenElsewhere(const std::string& uri, const std::string& scheme);
  // A download the page started beyond the one the user's action allowed: the user is asked
  // once for all of them that the action brings, and they wait for the answer.
  void FurtherDownload(Download& download);

 private:
  void LoadSite(const std::string& uri);

  WebKitWebView* const view_;
  Questions& questions_;
  SiteDecisions& decisions_;
  LoadState& load_;
  const UserLoad& user_load_;
  // The engine's downloads, through a slot that goes with them: a window deleted once the
  // program is idle may take its view after the engine has gone.
  sigc::slot<void(WebKitWebView*, const std::optional<std::string>&)> release_held_;
  std::uint64_t downloads_asked_for_ = 0;  // the action the question about further files came from
  std::optional<bool> downloads_allowed_;  // its answer; none while it is open
  std::string certificate_asked_;     // the origin whose certificate the user is asked about
  bool certificate_retried_ = false;  // a load after the user allowed one was tried again
};

}  // namespace kivo
