// What the user decided about each origin while the program runs: certificates and permissions.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kivo {

// The origin an address belongs to, as desktop browsers key what the user decided about a
// site: scheme, host and port, the port left out where it is the scheme's own; empty for an
// address with no host.
std::string OriginOf(const std::string& uri);
// The site as its user knows it, to be named in what the browser says of it: the origin's host,
// and its port if any; empty for an address with no host.
std::string SiteOf(const std::string& uri);

// What the user decided about sites while the program runs, never stored: the origins whose
// untrusted certificate was refused or allowed, and what each origin was let do (know the
// location, show notifications...). Each takes the address of a page of the origin. An
// origin counts as answered only when the user answered.
class SiteDecisions {
 public:
  explicit SiteDecisions(WebKitWebContext* context) : context_(context) {}

  bool CertificateRefused(const std::string& uri) const { return certificates_refused_.contains(OriginOf(uri)); }
  void RefuseCertificate(const std::string& uri) { certificates_refused_.insert(OriginOf(uri)); }
  // The engine remembers it for the address's host, and opens the host's pages with it.
  void AllowCertificate(GTlsCertificate* certificate, const std::string& uri);
  bool CertificateAllowed(const std::string& uri) const { return certificates_allowed_.contains(OriginOf(uri)); }

  // What the user answered when the origin of `uri` asked to `asked`; nothing if it was never
  // answered.
  std::optional<bool> Permission(const std::string& uri, const std::string& asked) const;
  void Answered(const std::string& uri, const std::string& asked, bool allowed);

 private:
  WebKitWebContext* context_;
  std::set<std::string> certificates_refused_, certificates_allowed_;
  std::map<std::pair<std::string, std::string>, bool> permissions_;
};

}  // namespace kivo
