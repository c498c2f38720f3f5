/*
 * Pins down how LoadableAddress turns typed text into the address to load. One table pairs each
 * input with its exact result and one test walks it, so a new case is a new row. The test itself
 * answers whether a file exists, which keeps the results independent of the disk they run on.
 */
#include <gtest/gtest.h>

#include "web/address.h"

namespace kivo {
namespace {

struct AddressCase {
  const char* name;
  const char* typed;
  const char* loaded;  // null: nothing is loaded
};

// The rows mark the borders between address and search. "localhost" becomes a host while
// "localhostly" is searched for; "example.com" is a host, yet the same text among other words is
// part of a search. In "a&b=c?#" the signs become %26, %3D, %3F and %23, so that they stay inside
// the query.
const AddressCase kAddressCases[] = {
    {"web address kept", "http://example.com/a?b=c", "http://example.com/a?b=c"},
    {"secure address kept", "https://example.com", "https://example.com"},
    {"scheme in capitals kept", "HTTP://Example.com", "HTTP://Example.com"},
    {"built-in page kept", "kivo:home", "kivo:home"},
    {"about page kept", "about:blank", "about:blank"},
    {"data address kept", "data:text/html,<b>x</b>", "data:text/html,<b>x</b>"},
    {"file address kept", "file:///etc/hostname", "file:///etc/hostname"},
    {"bare host gets http", "example.com", "http://example.com"},
    {"host with port is no scheme", "example.com:8080/x", "http://example.com:8080/x"},
    {"localhost with port is no scheme", "localhost:8080", "http://localhost:8080"},
    {"loopback with port", "127.0.0.1:5000/page", "http://127.0.0.1:5000/page"},
    {"blanks dropped", "  example.com \t", "http://example.com"},
    {"empty opens nothing", "", nullptr},
    {"blanks only open nothing", "   ", nullptr},
    {"existing file path", "/tmp/kivo test.html", "file:///tmp/kivo%20test.html"},
    {"missing file path taken for a host", "/nowhere", "http:///nowhere"},
    {"unknown scheme taken for a host", "gopher:x", "http://gopher:x"},
    {"script address is not run", "javascript:alert(1)", "http://javascript:alert(1)"},
    {"mail address kept for its program", "mailto:a@example.org", "mailto:a@example.org"},
    {"telephone number kept for its program", "tel:+4930123", "tel:+4930123"},
    {"words become a search", "kivo browser", "https://duckduckgo.com/?q=kivo%20browser"},
    {"one word becomes a search", "weather", "https://duckduckgo.com/?q=weather"},
    {"search text percent-encoded", "a&b=c?#", "https://duckduckgo.com/?q=a%26b%3Dc%3F%23"},
    {"words with a dot are still a search", "what is example.com", "https://duckduckgo.com/?q=what%20is%20example.com"},
    {"localhost is a host", "localhost", "http://localhost"},
    {"localhost in capitals is a host", "LocalHost", "http://LocalHost"},
    {"a longer word is a search", "localhostly", "https://duckduckgo.com/?q=localhostly"},
    {"host with a path is an address", "intranet/wiki", "http://intranet/wiki"},
};

TEST(LoadableAddress, Table) {
  auto exists = [](const std::string& path) { return path == "/tmp/kivo test.html"; };
  for (const AddressCase& row : kAddressCases) {
    SCOPED_TRACE(row.name);
    const auto loaded = LoadableAddress(row.typed, exists);
    if (row.loaded) {
      // An empty result ends the test here, since reading *loaded would then be undefined.
      ASSERT_TRUE(loaded.has_value());
      EXPECT_EQ(*loaded, row.loaded);
    } else {
      EXPECT_FALSE(loaded.has_value());
    }
  }
}

}  // namespace
}  // namespace kivo
