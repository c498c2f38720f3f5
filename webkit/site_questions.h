// Which questions about a site the user is asked: its untrusted certificate, a permission, another program.
#pragma once

#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <string>

#include "webkit/load_state.h"
#include "webkit/questions.h"
#include "webkit/site_decisions.h"
#include "webkit/user_load.h"

namespace kivo {

// The questions one view asks about sites, over the decisions the user made: a certificate
// the engine cannot trust, what a page asks to be allowed, and an address for another program.
// Each origin is asked about until the user answers.
class SiteQuestions : public sigc::trackable {
 public:
  SiteQuestions(WebKitWebView* view, Questions& questions, SiteDecisions& decisions, LoadState& load,
                const UserLoad& user_load);
  SiteQuestions(const SiteQuestions&) = delete;
  SiteQuestions& operator=(const SiteQuestions&) = delete;

  // The engine's load-failed-with-tls-errors.
  void CertificateFailed(const std::string& uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  // The engine's permission-request; answered now or once the user has.
  void PermissionRequested(WebKitPermissionRequest* request);
  // Hands an address the engine cannot open to the desktop's program for it, after asking.
  void OpenElsewhere(const std::string& uri, const std::string& scheme);

 private:
  void LoadSite(const std::string& uri);

  WebKitWebView* const view_;
  Questions& questions_;
  SiteDecisions& decisions_;
  LoadState& load_;
  const UserLoad& user_load_;
  std::string certificate_asked_;     // the origin whose certificate the user is asked about
  bool certificate_retried_ = false;  // a load after the user allowed one was tried again
};

}  // namespace kivo
