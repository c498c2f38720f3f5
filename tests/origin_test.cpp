// Which addresses share what the user decided about a site: those of one origin.
#include <gtest/gtest.h>

#include <string>

#include "webkit/site_decisions.h"

namespace kivo {
namespace {

TEST(OriginOf, SchemeHostAndPortMakeTheOriginAndHostAndPortTheSite) {
  const struct {
    const char* uri;
    const char* origin;
    const char* site;  // as the browser names it to the user
  } rows[] = {
      {"http://host:8080/a?b#c", "http://host:8080", "host:8080"},
      {"http://host:9000/", "http://host:9000", "host:9000"},
      {"https://host/", "https://host", "host"},
      {"http://host/", "http://host", "host"},
      {"http://host:80/x", "http://host", "host"},
      {"https://host:443/", "https://host", "host"},
      {"https://host:80/", "https://host:80", "host:80"},
      {"HTTP://Host.Example:8443/", "http://host.example:8443", "host.example:8443"},
      {"http://user:secret@host/", "http://host", "host"},
      {"http://[::1]:3000/", "http://[::1]:3000", "[::1]:3000"},
      {"about:blank", "", ""},
      {"kivo:home", "", ""},
      {"not an address", "", ""},
      {"", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.uri);
    EXPECT_EQ(OriginOf(row.uri), row.origin);
    EXPECT_EQ(SiteOf(row.uri), row.site);
  }
}

}  // namespace
}  // namespace kivo
