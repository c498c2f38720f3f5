#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kivo::bench {

// Monotonic time in microseconds, the same clock in every process.
std::int64_t Now();

// What some processes hold, in KiB: their proportional set size, and the pages they alone have
// written (private dirty). The proportional share of the libraries they map comes and goes
// with whatever else on the machine maps them; the written pages are the processes' own.
struct ProcessMemory {
  long pss_kib = 0;
  long private_dirty_kib = 0;
};

// The memory of a process and all its descendants by role: "own" the root itself, "web" the engine's page processes,
// "network" its network process, "other" the rest (the sandbox's helpers).
std::map<std::string, ProcessMemory> TreeMemoryByRole(pid_t root);

// The CPU time (user and system) each role's processes of a tree have used so far, in ms, by
// the same roles.
std::map<std::string, double> TreeCpuMsByRole(pid_t root);

// Reports the CPU time each role's processes used from `before` to `after`: "cpu-ROLE MS".
void ReportCpu(const std::map<std::string, double>& before, const std::map<std::string, double>& after);

// Reports the /pauses page's result, "pause-longest US" and "pause-frames N", once its title
// has it; returns whether it had.
bool ReportPauses(const std::string& title);

// Prints one line to stdout at once: the parent reads it while the child runs.
void Report(const std::string& line);

// Blocks until the parent writes a line: it has taken its measurements.
void WaitForQuit();

// Asks the parent to act on the display ("await REQUEST") and runs the event loop until it
// answers with a line: the program goes on drawing and answering the display meanwhile.
void AskParent(const std::string& request);

// Runs the event loop for a while, letting the engine settle.
void Pause(int ms);

// Runs the event loop until `done` holds or `timeout_ms` passes; returns whether it held.
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 30000);

// A loopback web server on the default main context with two small pages, /a and /b, the
// articles /article/1 and /article/2, and /pauses, whose script times the pauses between its
// timer's turns (see kPauseWatchMs).
struct PageServer {
  PageServer();
  ~PageServer();
  std::string Url(const std::string& path) const;
  void* server;
  unsigned port;
};

// Enter is pressed in a window that is on screen and has settled, as a user's is: the start's
// own work (the window mapped and maximised, the splash gone and its memory given back) is no
// part of a load.
inline constexpr int kSettleMs = 1000;
// The pages a navigation run alternates between, and how many loads it makes: two small
// pages, or two articles (headings, paragraphs, lists and a style sheet, some 20 KB) that the
// engine takes several times as long to lay out.
struct BenchPages {
  const char* paths[2];
  int loads;
};
inline constexpr BenchPages kSmallPages{{"/a", "/b"}, 200};
inline constexpr BenchPages kArticles{{"/article/1", "/article/2"}, 60};
// The scenario "navigate" loads the small pages, "navigate-articles" the articles.
inline const BenchPages* PagesOf(const std::string& scenario) {
  return scenario == "navigate" ? &kSmallPages : scenario == "navigate-articles" ? &kArticles : nullptr;
}
// The first loads warm the engine's caches, and the first may move the page to a process of
// its own: neither its time nor its CPU counts.
inline constexpr int kWarmUpLoads = 4;
// How long the /pauses page watches its timer, after a second of its own to settle; then its
// title says "pauses LONGEST FRAMES": the longest time between two turns, in microseconds,
// and how many were a frame (16 ms) or longer.
inline constexpr int kPauseWatchMs = 10000;

}  // namespace kivo::bench
