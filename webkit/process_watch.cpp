// When the engine's helper processes are ended for their memory, and when the network process ended.
#include "webkit/process_watch.h"

#include <glib.h>
#include <glibmm/main.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo {

namespace {

// The engine's helper programs as the kernel names them: their first 15 characters.
constexpr const char* kPageProcess = "WebKitWebProces";
constexpr const char* kNetworkProcess = "WebKitNetworkPr";

// How long after its end a page's process counts as just ended for its memory: its view
// hears of the end a moment later.
constexpr std::chrono::seconds kPageEndTold{10};

struct Process {
  pid_t pid = 0;
  std::string name;
  bool running = false;        // neither ended nor waiting to be reaped
  std::uint64_t started = 0;   // in clock ticks since the machine started
  std::uint64_t resident = 0;  // bytes in memory
};

std::uint64_t TicksSinceBoot() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const auto tick = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  const auto seconds = static_cast<std::uint64_t>(now.tv_sec), nanoseconds = static_cast<std::uint64_t>(now.tv_nsec);
  return seconds * tick + nanoseconds / (1'000'000'000 / tick);
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The kernel's line on the process: "pid (name) state ppid ...", the name holding any
// character. Read without streams: a load looks at the network process as it starts.
std::optional<Process> Read(pid_t pid) {
  const int file = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::array<char, 4096> line{};  // some 50 numbers and a name of at most 15 characters
  const ssize_t length = read(file, line.data(), line.size());
  close(file);
  if (length <= 0) return std::nullopt;
  const std::string_view stat(line.data(), static_cast<std::size_t>(length));
  const auto name_from = stat.find('('), name_to = stat.rfind(')');
  if (name_from == std::string_view::npos || name_to == std::string_view::npos || name_to < name_from) {
    return std::nullopt;
  }
  Process process{pid, std::string(stat.substr(name_from + 1, name_to - name_from - 1))};
  // From the state on: the start is the 20th field of these, the pages in memory the 22nd.
  std::vector<std::string_view> field;
  for (std::string_view rest = stat.substr(name_to + 1); field.size() < 22;) {
    const auto start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const auto end = std::min(rest.find_first_of(" \n"), rest.size());
    field.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  const std::optional<std::uint64_t> started = Number(field[19]), pages = Number(field[21]);
  if (!started || !pages) return std::nullopt;
  process.running = field[0] != "Z" && field[0] != "X";
  process.started = *started;
  process.resident = *pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return process;
}

// The processes this program started, and theirs in turn (the page's process runs inside the
// sandbox's own).
std::vector<Process> Descendants() {
  std::vector<Process> found;
  std::vector<pid_t> todo{getpid()};
  while (!todo.empty()) {
    const std::string tasks = "/proc/" + std::to_string(todo.back()) + "/task";
    todo.pop_back();
    g_autoptr(GDir) dir = g_dir_open(tasks.c_str(), 0, nullptr);
    while (const char* task = dir ? g_dir_read_name(dir) : nullptr) {
      std::ifstream children(tasks + "/" + task + "/children");
      for (pid_t child = 0; children >> child;) {
        todo.push_back(child);
        if (auto process = Read(child)) found.push_back(std::move(*process));
      }
    }
  }
  return found;
}

}  // namespace

ProcessHandle::ProcessHandle(pid_t pid, std::string name, std::uint64_t started)
    : pid_(pid), name_(std::move(name)), started_(started), fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

ProcessHandle::~ProcessHandle() {
  if (fd_ >= 0) close(fd_);
}

// The descriptor becomes readable as its process ends.
bool ProcessHandle::Running() const {
  if (fd_ >= 0) {
    pollfd ended{fd_, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&ended, 1, 0)) < 0 && errno == EINTR) {
    }
    if (ready >= 0) return ready == 0;
  }
  const std::optional<Process> process = Read(pid_);
  return process && process->running && process->name == name_ && process->started == started_;
}

ProcessWatch::ProcessWatch(Limits limits, std::function<void(pid_t)> network_ended)
    : limits_(limits), network_ended_(std::move(network_ended)), made_at_(TicksSinceBoot()) {
  timer_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &ProcessWatch::Look),
                                          static_cast<unsigned>(limits_.interval.count()));
}

pid_t ProcessWatch::NetworkProcess() {
  const Process* newest = nullptr;
  const std::vector<Process> processes = Descendants();
  for (const Process& process : processes) {
    if (process.running && process.name == kNetworkProcess && process.started >= made_at_ &&
        (!newest || process.started > newest->started)) {
      newest = &process;
    }
  }
  if (!newest) return 0;
  // Its end is told, even should it come before the next look.
  networks_.try_emplace(newest->pid, newest->pid, newest->name, newest->started);
  return newest->pid;
}

std::vector<pid_t> ProcessWatch::NetworkProcesses() const {
  std::vector<pid_t> found;
  for (const Process& process : Descendants()) {
    if (process.running && process.name == kNetworkProcess) found.push_back(process.pid);
  }
  return found;
}

// A load goes through the network process that runs already, where this engine has one: only
// a load that may start a new one needs the look over every helper, which takes a
// millisecond of the main loop in the middle of the load.
bool ProcessWatch::NetworkKnown() const {
  return !networks_.empty() &&
         std::all_of(networks_.begin(), networks_.end(), [](const auto& network) { return network.second.Running(); });
}

void ProcessWatch::LookSoon() {
  if (soon_.connected()) return;
  soon_ = Glib::signal_idle().connect(
      [this] {
        if (!NetworkKnown()) Look();
        return false;
      },
      Glib::PRIORITY_LOW);
}

bool ProcessWatch::TakePageEndedForMemory() {
  const auto now = std::chrono::steady_clock::now();
  while (!page_ends_.empty() && now - page_ends_.front() > kPageEndTold) page_ends_.pop_front();
  if (page_ends_.empty()) return false;
  page_ends_.pop_front();
  return true;
}

bool ProcessWatch::Look() {
  // Those left in networks_ have ended: a number taken by a new process since is another's.
  std::map<pid_t, ProcessHandle> networks;
  const auto keep = [&](const Process& process) {
    if (const auto known = networks_.find(process.pid); known != networks_.end() && known->second.Running()) {
      networks.insert(networks_.extract(known));
    } else {
      networks.try_emplace(process.pid, process.pid, process.name, process.started);
    }
  };
  bool network_over = false;
  for (const Process& process : Descendants()) {
    const bool page = process.name == kPageProcess, network = process.name == kNetworkProcess;
    if (!process.running || (!page && !network)) continue;
    if (network && process.started >= made_at_) keep(process);
    // Ended at once: a process past its limit may be too busy to end itself, or have no
    // limit of its own at all.
    if (process.resident > (page ? limits_.page_bytes : limits_.network_bytes) && kill(process.pid, SIGKILL) == 0) {
      if (page) {
        page_ends_.push_back(std::chrono::steady_clock::now());
      } else {
        network_over = true;
      }
    }
  }
  std::vector<pid_t> ended;
  for (const auto& network : networks_) ended.push_back(network.first);
  networks_ = std::move(networks);
  if (!ended.empty()) network_ended_at_ = std::chrono::steady_clock::now();
  for (pid_t pid : ended) network_ended_(pid);
  if (network_over) {
    network_ended_for_memory_at_ = std::chrono::steady_clock::now();
    NetworkEndedForMemory.emit();
  }
  return true;
}

}  // namespace kivo
