/*
 * Keeps the user's answers about sites in memory and hands each allowed certificate to the
 * engine's context.
 */
#include "webkit/site_decisions.h"

namespace kivo {

void SiteDecisions::AllowCertificate(GTlsCertificate* certificate, const std::string& host) {
  webkit_web_context_allow_tls_certificate_for_host(context_, certificate, host.c_str());
  certificates_allowed_.insert(host);
}

std::optional<bool> SiteDecisions::Permission(const std::string& site, const std::string& asked) const {
  const auto known = permissions_.find({site, asked});
  // A stored false is a refusal; only a missing pair means unanswered.
  if (known == permissions_.end()) return std::nullopt;
  return known->second;
}

void SiteDecisions::Answered(const std::string& site, const std::string& asked, bool allowed) {
  // Assignment, unlike insert, lets a later answer replace the earlier one.
  permissions_[{site, asked}] = allowed;
}

}  // namespace kivo
