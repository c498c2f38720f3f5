#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::test {

// A screen reader on the accessibility bus, in a process of its own as a real one is: what it
// announces as each object gets the focus. The tests that use one run on a desktop with the
// accessibility bus (see tests/CMakeLists.txt).
class ScreenReader {
 public:
  // Returns once the reader listens.
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Waits until the reader has announced an object of `role` named `name`, and checks that it
  // placed it, each time, in a window named `window` of the program: walking up from it, each
  // object on the way is its parent's child.
  testing::AssertionResult Announces(const std::string& role, const std::string& name, const std::string& window);
  // How many times the desktop has activated a window named `name` so far, each of which a
  // screen reader announces.
  int Activations(const std::string& name) const;

 private:
  // What the reader announced: the object's role and name, and the window it placed the
  // object in, or "" when the object has no place in the program's tree; the path it took.
  // A window activated is heard with the role "window:activate" and the window's name.
  struct Announcement {
    std::string role, name, window, path;
  };

  bool Read();

  GPid pid_ = 0;
  int output_ = -1;
  guint watch_ = 0;
  std::string pending_;  // a line not yet whole
  bool ready_ = false;
  std::vector<Announcement> heard_;
};

}  // namespace kivo::test
