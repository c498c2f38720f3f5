/*
 * Times a load's silence in two one-shot stages and counts a page's own load starts over a sliding
 * window.
 */
#include "webkit/load_watch.h"

#include <glibmm/main.h>

namespace kivo {

void SilenceWatch::Heard() { Wait(notice_, false); }

void SilenceWatch::Wait(std::chrono::milliseconds time, bool last) {
  waiting_.disconnect();
  waiting_ = Glib::signal_timeout().connect(
      [this, last] {
        // Each signal comes last: its handler may end the watch.
        if (last) {
          GaveUp.emit();
        } else {
          // The limit runs from the last news, so only its remainder is left to wait; set before
          // Silent, it can be ended by that handler.
          Wait(limit_ - notice_, true);
          Silent.emit();
        }
        return false;
      },
      static_cast<unsigned>(time.count()));
}

bool RunawayLoads::PageStarted(Clock::time_point now) {
  starts_.push_back(now);
  while (!starts_.empty() && now - starts_.front() > kWithin) starts_.pop_front();
  return starts_.size() >= kMost;
}

}  // namespace kivo
