/*
 * Measures the memory and CPU of a process tree through /proc, exchanges lines with a parent
 * process over stdout and stdin, and serves test pages from a local web server. Each measurement
 * walks the tree afresh, sorts its processes into roles and sums the figures per role. CPU figures
 * are running totals, so a caller takes them before and after the work and hands both maps to
 * ReportCpu. The waits run the default GLib main context, which also drives the page server, so
 * pages are answered only while something runs that context.
 */
#include "measure.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace kivo::bench {

std::int64_t Now() { return g_get_monotonic_time(); }

namespace {

// Both figures stay 0 when the file cannot be read, for example because the process has just
// ended.
ProcessMemory MemoryOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  ProcessMemory memory;
  std::string key;
  while (in >> key) {
    if (key == "Pss:") in >> memory.pss_kib;
    if (key == "Private_Dirty:") in >> memory.private_dirty_kib;
    in.ignore(1 << 20, '\n');
  }
  return memory;
}

// The kernel keeps 15 characters of a process's name.
std::string RoleOf(pid_t pid, pid_t root) {
  if (pid == root) return "own";
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  if (name.starts_with("WebKitWebProces")) return "web";
  if (name.starts_with("WebKitNetworkPr")) return "network";
  return "other";
}

std::map<pid_t, std::vector<pid_t>> Children() {
  std::map<pid_t, std::vector<pid_t>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // atoi gives 0 for names that are not numbers, such as "self", so only process directories
    // pass the next line.
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name stands in parentheses and may itself hold spaces and ")", so fields are counted
    // from the last one: "7 (a) b) S 1" leaves "S 1", the state and the parent.
    const auto close = line.rfind(')');
    // A process that ended after the directory was listed gives an empty line.
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    children[parent].push_back(pid);
  }
  return children;
}

// A process and all its descendants.
std::vector<pid_t> TreePids(pid_t root) {
  // One snapshot serves the whole walk: a child started later is missed, and a descendant whose
  // parent has ended hangs under another process.
  const auto children = Children();
  std::vector<pid_t> tree, todo{root};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    tree.push_back(pid);
    if (auto it = children.find(pid); it != children.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
  }
  return tree;
}

// The process's CPU time in ms, from /proc/PID/stat.
double CpuMsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // Starts at 3 because the pid and the name are already cut off; eleven reads leave the stream at
  // utime, with stime next.
  for (int i = 3; i < 14; ++i) rest >> field;  // up to utime, the 14th field
  double user = 0, system = 0;
  rest >> user >> system;
  // Both are in clock ticks: at 100 ticks a second, 150 + 50 ticks make 2000 ms.
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::map<std::string, ProcessMemory> TreeMemoryByRole(pid_t root) {
  std::map<std::string, ProcessMemory> roles;
  for (pid_t pid : TreePids(root)) {
    const ProcessMemory memory = MemoryOf(pid);
    ProcessMemory& role = roles[RoleOf(pid, root)];
    role.pss_kib += memory.pss_kib;
    role.private_dirty_kib += memory.private_dirty_kib;
  }
  return roles;
}

std::map<std::string, double> TreeCpuMsByRole(pid_t root) {
  // All four roles start at 0, so ReportCpu prints a line even for a role without processes;
  // TreeMemoryByRole leaves such a role out.
  std::map<std::string, double> cpu{{"own", 0}, {"web", 0}, {"network", 0}, {"other", 0}};
  for (pid_t pid : TreePids(root)) cpu[RoleOf(pid, root)] += CpuMsOf(pid);
  return cpu;
}

void ReportCpu(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
  for (const auto& [role, ms] : after) {
    const auto it = before.find(role);
    // The cast drops the fraction. A process that ended between the snapshots takes its total with
    // it, so the result can be negative.
    Report("cpu-" + role + " " + std::to_string(static_cast<long>(ms - (it == before.end() ? 0 : it->second))));
  }
}

bool ReportPauses(const std::string& title) {
  std::istringstream words(title);
  std::string first;
  long longest = 0, frames = 0;
  // "pauses 20000 1" passes; the page's first title, "watching", fails and prints nothing, so a
  // caller can keep trying.
  if (!(words >> first >> longest >> frames) || first != "pauses") return false;
  Report("pause-longest " + std::to_string(longest));
  Report("pause-frames " + std::to_string(frames));
  return true;
}

void Report(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  // stdout is fully buffered when it is a pipe, so without the flush the parent would not see the
  // line in time.
  std::fflush(stdout);
}

bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  // Widened before multiplying, since an int of microseconds overflows beyond about 35 minutes.
  const std::int64_t deadline = Now() + std::int64_t{timeout_ms} * 1000;
  // A ticking source, so the wait wakes up to look at the clock when nothing else happens.
  const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = true;
  // The condition is tested before the clock, so one that comes true during the last iteration
  // still counts as held.
  while (!done()) {
    if (Now() > deadline) {
      held = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  // The callback always asks to continue, so the source would tick on after the return.
  g_source_remove(tick);
  return held;
}

void WaitForQuit() {
  char line[64];
  // End of input also ends the wait, as when the parent closes the pipe.
  [[maybe_unused]] char* read = std::fgets(line, sizeof line, stdin);
}

void AskParent(const std::string& request) {
  Report("await " + request);
  // The poll only looks, without blocking or consuming, and WaitForQuit then takes the line. After
  // two minutes without an answer, that read blocks with the event loop stopped.
  RunUntil(
      [] {
        pollfd input{0, POLLIN, 0};
        return poll(&input, 1, 0) > 0;
      },
      120000);
  WaitForQuit();
}

void Pause(int ms) { RunUntil([] { return false; }, ms); }

namespace {

// A page's timer turns every 4 ms at most (the engine's clamp of nested timers): a pause
// between two turns is the time the page's thread was held by other work.
std::string PausesPage() {
  // The first second is left out of the figures. Turns at 1200 and 1220 ms make a pause of 20 ms,
  // which alone would give the title "pauses 20000 1".
  return "<!DOCTYPE html><html><head><title>watching</title></head><body><p>Watching this page's timer.</p><script>"
         "const begun = performance.now(); let last = begun, longest = 0, frames = 0;"
         "function turn() {"
         "  const now = performance.now(), pause = now - last; last = now;"
         "  if (now - begun > 1000) { longest = Math.max(longest, pause); if (pause >= 16) ++frames; }"
         "  if (now - begun < 1000 + " + std::to_string(kPauseWatchMs) + ") setTimeout(turn, 0);"
         "  else document.title = 'pauses ' + Math.round(longest * 1000) + ' ' + frames;"
         "}"
         "setTimeout(turn, 0);</script></body></html>";
}

std::string Article(const std::string& path) {
  std::string page = "<!DOCTYPE html><html><head><title>" + path +
                     "</title><style>body { font-family: serif; max-width: 50em; margin: auto }"
                     " p { line-height: 1.5 } .aside { color: #555; border-left: 3px solid #ccc; padding-left: 1em }"
                     "</style></head><body><h1>An article</h1>";
  for (int i = 1; i <= 40; ++i) {
    page += "<h2>Section " + std::to_string(i) +
            "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
            "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud <a href='#s'>exercitation</a> "
            "ullamco laboris nisi ut aliquip ex ea commodo consequat.</p><p class='aside'>Duis aute irure dolor "
            "in <b>reprehenderit</b> in voluptate velit esse cillum dolore eu fugiat nulla pariatur.</p>"
            "<ul><li>one</li><li>two</li><li>three</li></ul>";
  }
  return page + "</body></html>";
}

void ServePage(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
  const std::string asked = path;
  // Any path gets a page with status 200, and all but /pauses carry their path as the title.
  const std::string body = asked == "/pauses"                   ? PausesPage()
                           : asked.rfind("/article/", 0) == 0 ? Article(asked)
                                                               : "<!DOCTYPE html><html><head><title>" + asked +
                                                                     "</title></head><body><h1>Page " + asked +
                                                                     "</h1><p>A small page.</p></body></html>";
  soup_server_message_set_status(message, 200, nullptr);
  // The body is a local string that dies on return, so libsoup must copy it.
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(), body.size());
}

}  // namespace

PageServer::PageServer() {
  SoupServer* soup = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(soup, nullptr, ServePage, nullptr, nullptr);
  // Port 0 lets the system choose a free port, which is then read back from the server's URIs.
  soup_server_listen_local(soup, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(soup);
  port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  server = soup;
}

PageServer::~PageServer() { g_object_unref(static_cast<SoupServer*>(server)); }

std::string PageServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace kivo::bench
