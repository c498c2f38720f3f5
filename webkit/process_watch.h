// When the engine's helper processes are ended for their memory, and when the network process ended.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kivo {

// A hold on one process, taken while it runs, named and started as the kernel says: it tells
// whether that process still runs at the cost of a system call, and never answers for another
// that took its number since.
class ProcessHandle {
 public:
  ProcessHandle(pid_t pid, std::string name, std::uint64_t started);
  ~ProcessHandle();
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  bool Running() const;

 private:
  pid_t pid_;
  std::string name_;
  std::uint64_t started_;
  // The process's own file descriptor (pidfd), or -1 where the system gave none: the kernel's
  // record of the process then tells.
  int fd_;
};

// The engine's helper processes, watched from outside them. A page's process holds its own
// memory limit only between scripts, so a busy page can run far past it; the network process
// has none of its own; and the engine says nothing when the network process ends, though its
// downloads end with it. Every `interval` the watch ends any page's or network process of
// this program over its limit, and tells `network_ended` of each network process of this
// engine that has ended, whatever ended it.
class ProcessWatch {
 public:
  struct Limits {
    std::uint64_t page_bytes;
    std::uint64_t network_bytes;
    std::chrono::milliseconds interval;
  };
  ProcessWatch(Limits limits, std::function<void(pid_t)> network_ended);
  ~ProcessWatch() {
    timer_.disconnect();
    soon_.disconnect();
  }
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  // The network process of this engine as of now, or 0 when none runs.
  pid_t NetworkProcess();
  // Every network process of this program running now, whichever engine's.
  std::vector<pid_t> NetworkProcesses() const;
  // Looks at once, rather than at the next interval.
  void LookNow() { Look(); }
  // Looks once the main loop has nothing more urgent to do, unless the network processes last
  // seen still run: a look reads the kernel's record of every helper process, which would
  // hold up what the main loop has under way.
  void LookSoon();
  // Whether a network process of this engine has ended since `time`.
  bool NetworkEndedSince(std::chrono::steady_clock::time_point time) const { return network_ended_at_ > time; }
  // Whether a network process of this engine was ended for its memory since `time`.
  bool NetworkEndedForMemorySince(std::chrono::steady_clock::time_point time) const {
    return network_ended_for_memory_at_ > time;
  }
  // Whether a page's process was ended for its memory in the last few seconds. Each such
  // end is told once: to the view whose page it was, which hears of the end next.
  bool TakePageEndedForMemory();

  // A network process was ended for its memory just now: every load under way through it
  // has lost its connections.
  sigc::signal<void()> NetworkEndedForMemory;

 private:
  bool Look();
  // Whether every network process last seen still runs, and there is one.
  bool NetworkKnown() const;

  Limits limits_;
  std::function<void(pid_t)> network_ended_;
  // Network processes started before the engine was made belong to an engine of the past,
  // still on its way out.
  std::uint64_t made_at_;
  std::map<pid_t, ProcessHandle> networks_;  // this engine's network processes last seen running
  std::deque<std::chrono::steady_clock::time_point> page_ends_;  // pages ended for memory
  std::chrono::steady_clock::time_point network_ended_at_{}, network_ended_for_memory_at_{};
  sigc::connection timer_;
  sigc::connection soon_;  // a look due once the main loop is idle
};

}  // namespace kivo
