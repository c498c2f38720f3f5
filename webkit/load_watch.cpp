// When a load has waited too long on a silent server, and when a page's own loads run away with it.
#include "webkit/load_watch.h"

#include <glibmm/main.h>

#include <algorithm>

namespace kivo {

// The engine reports news many times a load: a wait of the notice time under way is not set
// again each time, but waits on from the last news as it ends.
void SilenceWatch::Heard() {
  silent_for_ = std::chrono::milliseconds(0);
  heard_at_ = Clock::now();
  if (!waiting_.connected() || waited_ != notice_) Wait(notice_);
}

void SilenceWatch::Wait(std::chrono::milliseconds time) {
  waited_ = time;
  wait_began_ = Clock::now();
  WakeIn(time);
}

void SilenceWatch::WakeIn(std::chrono::milliseconds time) {
  waiting_.disconnect();
  waiting_ = Glib::signal_timeout().connect(
      [this] {
        // Over: news heard from here on waits anew.
        waiting_.disconnect();
        Look();
        return false;
      },
      static_cast<unsigned>(time.count()));
}

// Each signal comes last: its handler may end the watch.
void SilenceWatch::Look() {
  if (heard_at_ > wait_began_) {
    wait_began_ = heard_at_;
    const auto left = waited_ - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heard_at_);
    if (left > std::chrono::milliseconds(0)) return WakeIn(left);
  }
  if (received_within_(waited_)) {
    silent_for_ = std::chrono::milliseconds(0);
    Wait(notice_);
    return Slow.emit();
  }
  const bool newly_silent = silent_for_ < notice_;
  silent_for_ += waited_;
  if (silent_for_ >= limit_) return GaveUp.emit();
  Wait(std::min(notice_, limit_ - silent_for_));
  if (newly_silent && silent_for_ >= notice_) Silent.emit();
}

bool RunawayLoads::PageStarted(Clock::time_point now) {
  starts_.push_back(now);
  while (!starts_.empty() && now - starts_.front() > kWithin) starts_.pop_front();
  if (starts_.size() >= kMost) ran_away_ = true;
  return ran_away_;
}

}  // namespace kivo
