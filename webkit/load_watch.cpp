// When a load has waited too long on a silent server, and when a page's own loads run away with it.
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
  if (starts_.size() >= kMost) ran_away_ = true;
  return ran_away_;
}

}  // namespace kivo
