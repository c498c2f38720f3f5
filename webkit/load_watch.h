// When a load has waited too long on a silent server, and when a page's own loads run away with it.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <chrono>
#include <deque>

namespace kivo {

// A server that has gone silent in the middle of a load: the user hears of it after a while,
// and the load is given up after a longer one, as desktop browsers do. Any news of the load
// (a byte's progress, a redirect, the page coming in) starts the wait again.
class SilenceWatch {
 public:
  SilenceWatch(std::chrono::milliseconds notice, std::chrono::milliseconds limit) : notice_(notice), limit_(limit) {}
  ~SilenceWatch() { Ended(); }
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

  // The engine reported news of the load under way.
  void Heard();
  // No load is under way.
  void Ended() { waiting_.disconnect(); }

  sigc::signal<void()> Silent;  // nothing came for the notice time
  sigc::signal<void()> GaveUp;  // ... nor for the limit

 private:
  void Wait(std::chrono::milliseconds time, bool last);

  std::chrono::milliseconds notice_, limit_;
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
