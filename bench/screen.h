#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kivo::bench {

// A rectangle of the screen, in root-window pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// What is on screen in an area, one 32-bit pixel per point, row after row.
using Picture = std::vector<std::uint32_t>;

// The display as the user sees it and uses it, through a connection of its own: pictures of
// the screen, and the pointer and keys through the X server's test extension, as if a user
// moved and pressed them.
class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Area Bounds() const;  // the whole screen
  Picture Grab(const Area& area);
  void MovePointer(int x, int y);
  void Click();  // the first button, pressed and released where the pointer is
  void PressKey(const char* key_name);  // an X key name: "Return", "Tab"
  // A key held down, as a modifier is before the key it goes with, and let go.
  void HoldKey(const char* key_name, bool down);

 private:
  struct Connection;
  Connection* connection_;
};

// Takes pictures of an area every few milliseconds, on a thread and a connection of its own,
// until one shows `expected`: the time of the first picture that did.
class PictureWatch {
 public:
  PictureWatch(Area area, Picture expected);
  ~PictureWatch();
  PictureWatch(const PictureWatch&) = delete;
  PictureWatch& operator=(const PictureWatch&) = delete;

  // Waits until the picture has shown or `timeout_ms` passed; the time it was seen on screen
  // (the clock of Now()), -1 when it never was.
  std::int64_t Seen(int timeout_ms);

 private:
  void Watch();

  Area area_;
  Picture expected_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> seen_{-1};
  std::thread thread_;
};

// Whether a picture shows what a reference picture of the same area shows: all but a few
// scattered points equal (a page drawn without its picture, or another page, differs in far
// more).
bool Shows(const Picture& picture, const Picture& reference);

}  // namespace kivo::bench
