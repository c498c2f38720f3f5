#pragma once

#include <map>
#include <memory>
#include <string>

namespace kivo::test {

// A web server on the loopback interface, run by the test's own event loop. Each path gives
// a page, or "redirect:PATH" to send the browser on.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, std::string> pages);
  ~LoopbackServer();
  // "http://127.0.0.1:PORT" followed by the path.
  std::string Url(const std::string& path) const;
  // The same without the scheme, as a user would type it.
  std::string Typed(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivo::test
