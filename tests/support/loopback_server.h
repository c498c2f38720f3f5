#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

// What the server answers for one path.
struct Page {
  Page(const char* page_body) : body(page_body) {}
  Page(std::string page_body) : body(std::move(page_body)) {}

  std::string body;
  std::string content_type = "text/html";
  int status = 200;
  std::string disposition;  // the Content-Disposition header, if any
  std::string redirect;     // a path to send the browser on to, instead of the body
  int delay_ms = 0;         // answers only after this long
  bool cut_off = false;     // promises more than the body, sends the body, then hangs up
  std::string raw;          // when given, the whole answer as bytes, and then the server hangs up
  bool stalls = false;      // ... or, instead of hanging up, keeps the connection open and silent
  int trickle_ms = 0;       // ... or keeps it open and sends a byte of the body this often, round and round
  std::vector<std::pair<std::string, std::string>> headers;  // further response headers
  bool shows_cookies = false;  // the page's title is the Cookie header the request came with
};

// A web server on the loopback interface, run by the test's own event loop; over TLS with a
// self-signed certificate when asked.
class LoopbackServer {
 public:
  enum class Kind { Plain, SelfSigned };
  explicit LoopbackServer(std::map<std::string, Page> pages, Kind kind = Kind::Plain);
  ~LoopbackServer();
  // "http://127.0.0.1:PORT" (or https) followed by the path.
  std::string Url(const std::string& path) const;
  // The same page on a second loopback address, another site to the browser.
  std::string OtherHostUrl(const std::string& path) const;
  static constexpr const char* kSecondHost = "127.0.0.2";
  // The same without the scheme, as a user would type it.
  std::string Typed(const std::string& path) const;
  // How many requests with this method came for the path.
  int Requests(const std::string& method, const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A page the server answers only after `delay_ms`.
Page Late(std::string body, int delay_ms);

// A page whose whole area, 400 x 300 pixels from its top left corner, is one button running
// `script` when clicked.
std::string ButtonPage(const std::string& script);

// A page that runs `script` as it loads.
std::string ScriptPage(const std::string& script);

// An address on the loopback interface where nothing listens.
std::string RefusingUrl();

}  // namespace kivo::test
