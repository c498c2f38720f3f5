#pragma once

#include <string>

namespace kivo::test {

// The desktop the tests run on: a home, data, config and cache folders of their own, and the
// machine's shared data without its programs, so that only what a test installs opens an
// address of another kind. Made before GTK starts and removed when the tests end.
class TestDesktop {
 public:
  TestDesktop();
  ~TestDesktop();
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  const std::string& home() const { return home_; }

 private:
  std::string home_;
};

// Installs a desktop program named `name` as the one that opens addresses of `scheme`; it
// runs `command` with the address. Returns once the desktop knows of it.
void InstallSchemeHandler(const std::string& scheme, const std::string& name, const std::string& command = "true");

}  // namespace kivo::test
