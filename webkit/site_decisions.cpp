// What the user decided about each origin while the program runs: certificates and permissions.
#include "webkit/site_decisions.h"

#include <string_view>

#include "webkit/policy.h"

namespace kivo {

std::string OriginOf(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  // An address that does not parse ends here too, as parsed is then null.
  if (!host || !*host) return "";
  g_autofree char* scheme = g_ascii_strdown(g_uri_get_scheme(parsed), -1);
  g_autofree char* name = g_ascii_strdown(host, -1);
  const bool ipv6 = std::string_view(name).find(':') != std::string_view::npos;
  std::string origin = std::string(scheme) + "://" + (ipv6 ? "[" + std::string(name) + "]" : std::string(name));
  // The scheme's own port, written or not, is the same origin.
  const int port = g_uri_get_port(parsed);
  const bool own_port = (port == 80 && (g_str_equal(scheme, "http") || g_str_equal(scheme, "ws"))) ||
                        (port == 443 && (g_str_equal(scheme, "https") || g_str_equal(scheme, "wss")));
  if (port != -1 && !own_port) origin += ":" + std::to_string(port);
  return origin;
}

std::string SiteOf(const std::string& uri) {
  const std::string origin = OriginOf(uri);
  // The empty case must return first: find would give npos, npos + 3 wraps to 2, and substr(2) of
  // an empty string throws.
  return origin.empty() ? origin : origin.substr(origin.find("://") + 3);
}

void SiteDecisions::AllowCertificate(GTlsCertificate* certificate, const std::string& uri) {
  webkit_web_context_allow_tls_certificate_for_host(context_, certificate, HostOf(uri).c_str());
  certificates_allowed_.insert(OriginOf(uri));
}

std::optional<bool> SiteDecisions::Permission(const std::string& uri, const std::string& asked) const {
  const auto known = permissions_.find({OriginOf(uri), asked});
  // No answer yet makes PermissionRequested ask; a stored false refuses without asking.
  if (known == permissions_.end()) return std::nullopt;
  return known->second;
}

void SiteDecisions::Answered(const std::string& uri, const std::string& asked, bool allowed) {
  // A later answer replaces the earlier one.
  permissions_[{OriginOf(uri), asked}] = allowed;
}

}  // namespace kivo
