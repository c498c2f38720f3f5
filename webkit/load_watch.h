// When a load has waited too long on a silent server, and when a page's own loads run away with it.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <chrono>
#include <deque>
#include <functional>
#include <utility>

namespace kivo {

// A server that has gone silent in the middle of a load: the user hears of it after a while,
// and the load is given up after a longer one, as desktop browsers do. Any news of the load
// (a byte's progress, a redirect, the page coming in) starts the wait again. Without news,
// bytes that still come through `received_within` (whether any came within a time) mean a
// server answering slowly: it is said to be so, and never given up.
class SilenceWatch {
 public:
  SilenceWatch(std::chrono::milliseconds notice, std::chrono::milliseconds limit,
               std::function<bool(std::chrono::milliseconds)> received_within)
      : notice_(notice), limit_(limit), received_within_(std::move(received_within)) {}
  ~SilenceWatch() { Ended(); }
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

  // The engine reported news of the load under way.
  void Heard();
  // No load is under way.
  void Ended() { waiting_.disconnect(); }

  sigc::signal<void()> Silent;  // nothing came for the notice time
  sigc::signal<void()> Slow;    // no news for the notice time, but bytes still come
  sigc::signal<void()> GaveUp;  // nothing at all came for the limit

 private:
  using Clock = std::chrono::steady_clock;
  void Wait(std::chrono::milliseconds time);
  void WakeIn(std::chrono::milliseconds time);
  // The notice time, or what is left of the limit, has passed without news.
  void Look();

  std::chrono::milliseconds notice_, limit_;
  std::function<bool(std::chrono::milliseconds)> received_within_;
  std::chrono::milliseconds silent_for_{0};  // nothing at all came, up to the last look
  std::chrono::milliseconds waited_{0};      // since the last look
  Clock::time_point wait_began_, heard_at_;
  sigc::connection waiting_;
};

// The loads a page starts by itself, one after another, with no action of the user's: a page
// that starts `kMost` of them within `kWithin` is running away with the window.
class RunawayLoads {
 public:
  static constexpr std::size_t kMost = 100;
  static constexpr std::chrono::seconds kWithin{10};
  using Clock = std::chrono::steady_clock;

  // A load the page started by itself; whether the page has now run away.
  bool PageStarted(Clock::time_point now);
  // The page ran away and is to be stopped: it loads nothing more by itself until the user acts.
  bool RanAway() const { return ran_away_; }
  // The user acted: what the page did before counts no more.
  void UserActed() {
    starts_.clear();
    ran_away_ = false;
  }

 private:
  std::deque<Clock::time_point> starts_;
  bool ran_away_ = false;
};

}  // namespace kivo
