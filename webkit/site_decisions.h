#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kivo {

// What the user decided about sites while the program runs, never stored: the hosts whose
// untrusted certificate was refused or allowed, and what each site was let do (know the
// location, show notifications...). A host or site counts as answered only when the user
// answered.
class SiteDecisions {
 public:
  explicit SiteDecisions(WebKitWebContext* context) : context_(context) {}

  bool CertificateRefused(const std::string& host) const { return certificates_refused_.contains(host); }
  void RefuseCertificate(const std::string& host) { certificates_refused_.insert(host); }
  // The engine remembers it, for this host only, and opens the host's pages with it.
  void AllowCertificate(GTlsCertificate* certificate, const std::string& host);
  bool CertificateAllowed(const std::string& host) const { return certificates_allowed_.contains(host); }

  // What the user answered when `site` asked to `asked`; nothing if it was never answered.
  std::optional<bool> Permission(const std::string& site, const std::string& asked) const;
  void Answered(const std::string& site, const std::string& asked, bool allowed);

 private:
  WebKitWebContext* context_;
  std::set<std::string> certificates_refused_, certificates_allowed_;
  std::map<std::pair<std::string, std::string>, bool> permissions_;
};

}  // namespace kivo
