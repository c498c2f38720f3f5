/*
 * Takes pictures of an X display, plays pointer and key input into it, and times when an expected
 * picture appears. Screen does its work on one connection, while PictureWatch opens a second one
 * on its own thread, which starts looking as soon as the object is built. Both copy pixels through
 * Grabber, and the watch decides with Shows whether a picture matches. The thread and its owner
 * share only two atomics: a stop flag and the time of the match.
 */
#include "screen.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "measure.h"

namespace kivo::bench {

namespace {

Display* OpenDisplay() {
  // The name comes from the DISPLAY variable. Failure ends the process, so callers never receive
  // null.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "Cannot open the display.\n");
    std::exit(2);
  }
  return display;
}

// Pictures of one area through memory shared with the X server: a copy of a page-sized area
// takes a millisecond or so, instead of several through the socket.
class Grabber {
 public:
  Grabber(Display* display, const Area& area) : display_(display), area_(area) {
    const int screen = DefaultScreen(display);
    // The image is created without pixel memory first, because its bytes_per_line is needed to
    // size the shared segment.
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                             ZPixmap, nullptr, &shm_, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height));
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display, &shm_);
    // Waits until the server has handled the attach request, so that the segment is not marked for
    // removal before then.
    XSync(display, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  }
  ~Grabber() {
    // The server lets go first. XDestroyImage frees only the image structure here, so the pixels
    // are unmapped separately, through the address kept in shm_.
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  void Grab(Picture& picture) {
    XShmGetImage(display_, DefaultRootWindow(display_), image_, area_.x, area_.y, AllPlanes);
    picture.resize(static_cast<std::size_t>(area_.width) * area_.height);
    for (int row = 0; row < area_.height; ++row) {
      // Rows are copied one by one because the image's rows may be padded, while a Picture has
      // none. Each point is taken as 4 bytes.
      std::memcpy(&picture[static_cast<std::size_t>(row) * area_.width], image_->data + row * image_->bytes_per_line,
                  static_cast<std::size_t>(area_.width) * 4);
    }
  }

 private:
  Display* display_;
  Area area_;
  XShmSegmentInfo shm_{};
  XImage* image_;
};

}  // namespace

struct Screen::Connection {
  Display* display = OpenDisplay();
};

Screen::Screen() : connection_(new Connection) {}

Screen::~Screen() {
  XCloseDisplay(connection_->display);
  delete connection_;
}

Area Screen::Bounds() const {
  Display* display = connection_->display;
  return {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

Picture Screen::Grab(const Area& area) {
  Picture picture;
  // The shared segment lasts for this one picture; PictureWatch keeps its Grabber across pictures
  // instead.
  Grabber(connection_->display, area).Grab(picture);
  return picture;
}

void Screen::MovePointer(int x, int y) {
  XTestFakeMotionEvent(connection_->display, DefaultScreen(connection_->display), x, y, CurrentTime);
  // Returns once the server has processed the motion, which does not mean that the program under
  // the pointer has reacted.
  XSync(connection_->display, False);
}

void Screen::Click() {
  XTestFakeButtonEvent(connection_->display, 1, True, CurrentTime);
  XTestFakeButtonEvent(connection_->display, 1, False, CurrentTime);
  XSync(connection_->display, False);
}

void Screen::PressKey(const char* key_name) {
  HoldKey(key_name, true);
  HoldKey(key_name, false);
}

void Screen::HoldKey(const char* key_name, bool down) {
  // A keycode names a key without its modifiers, so a combination needs calls around it: hold
  // "Control_L", press "n", then let "Control_L" go.
  const KeyCode key = XKeysymToKeycode(connection_->display, XStringToKeysym(key_name));
  XTestFakeKeyEvent(connection_->display, key, down ? True : False, CurrentTime);
  XSync(connection_->display, False);
}

namespace {

// The engine rasterises a tile of the page a little differently from one frame to the next,
// a step or two of a colour channel here and there: that much is the same picture.
bool SameColour(std::uint32_t a, std::uint32_t b) {
  // Compares the three low bytes and ignores the top one. Channels 0x10 and 0x13 match, 0x10 and
  // 0x14 do not.
  for (int shift : {0, 8, 16}) {
    const int difference = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (difference > 3 || difference < -3) return false;
  }
  return true;
}

}  // namespace

bool Shows(const Picture& picture, const Picture& reference) {
  if (picture.size() != reference.size() || picture.empty()) return false;
  // One point in a thousand may differ more.
  std::size_t allowed = picture.size() / 1000;
  constexpr std::size_t kRun = 256;
  for (std::size_t at = 0; at < picture.size(); at += kRun) {
    const std::size_t length = std::min(kRun, picture.size() - at);
    // Identical runs are passed over in one comparison, so only runs with some difference are
    // examined point by point.
    if (std::memcmp(&picture[at], &reference[at], length * 4) == 0) continue;
    for (std::size_t i = at; i < at + length; ++i) {
      // The allowance shrinks only on a mismatch. With 2500 points it starts at 2, so the third
      // mismatch fails; below 1000 points a single one does.
      if (!SameColour(picture[i], reference[i]) && allowed-- == 0) return false;
    }
  }
  return true;
}

PictureWatch::PictureWatch(Area area, Picture expected)
    : area_(area), expected_(std::move(expected)), thread_([this] { Watch(); }) {}

PictureWatch::~PictureWatch() {
  // The flag must be set before the join, or a watch still without a match would never end.
  stop_ = true;
  thread_.join();
}

void PictureWatch::Watch() {
  Display* display = OpenDisplay();
  {
    // The inner scope destroys the Grabber before the display it detaches from is closed.
    Grabber grabber(display, area_);
    Picture picture;
    while (!stop_) {
      grabber.Grab(picture);
      // Timed before the comparison, so the cost of comparing is not counted in the result.
      const std::int64_t taken = Now();
      if (Shows(picture, expected_)) {
        seen_ = taken;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  XCloseDisplay(display);
}

std::int64_t PictureWatch::Seen(int timeout_ms) {
  const std::int64_t deadline = Now() + std::int64_t{timeout_ms} * 1000;
  while (seen_ < 0 && Now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Ends the watch even when the time ran out, so each PictureWatch serves for one wait.
  stop_ = true;
  return seen_;
}

}  // namespace kivo::bench
