// Prints the program's start-up, navigation, memory and favourites figures beside a bare
// WebKitGTK window's, measured in the same run. Needs a display; see bench/README.md.
//
//   kivo-bench              every figure, side by side
//   kivo-bench app|bare S [ADDRESS]  one scenario S of the program or of the bare window (a
//                           child run); the download scenario saves the file at ADDRESS
//   kivo-bench favourites   the favourites figures alone
//   kivo-bench download [N] the download figures alone, medians of N runs (5)
//   kivo-bench screen [N]   the on-screen figures alone, medians of N runs (5)
//   kivo-bench navigate [N] the Enter figures (a small page, with its CPU per load, and an
//                           article) alone, medians of N runs (5)
//   kivo-bench memory [N]   the memory after the homepage alone, by process, medians of N runs (5)
//   kivo-bench pauses [N]   the page's pauses alone, medians of N runs (5)
#include <gio/gio.h>
#include <giomm/datainputstream.h>
#include <giomm/init.h>
#include <giomm/outputstream.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "children.h"
#include "file_server.h"
#include "measure.h"
#include "screen.h"

namespace kivo::bench {
namespace {

// One child run: its reports by name, and the process tree's memory at each "ready".
struct ChildRun {
  std::multimap<std::string, std::int64_t> values;
  // By what follows "ready": the whole tree's proportional set size, and its processes' memory
  // by role (see TreeMemoryByRole).
  std::map<std::string, long> pss_kib;
  std::map<std::string, std::map<std::string, ProcessMemory>> roles;
  std::int64_t spawned = 0;

  std::int64_t Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? -1 : it->second;
  }
  std::vector<std::int64_t> All(const std::string& name) const {
    std::vector<std::int64_t> all;
    for (auto [it, end] = values.equal_range(name); it != end; ++it) all.push_back(it->second);
    return all;
  }
};

using Environment = std::vector<std::pair<std::string, std::string>>;

GSubprocess* Start(const std::vector<std::string>& args, GSubprocessFlags flags, const Environment& environment = {}) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(flags);
  for (const auto& [name, value] : environment) g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  g_autoptr(GError) error = nullptr;
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  if (!child) {
    std::fprintf(stderr, "Cannot start %s: %s\n", argv[0], error->message);
    std::exit(2);
  }
  return child;
}

// Does what a child asks of the display ("await REQUEST"); the child waits for the answer.
using AwaitHandler = std::function<void(const std::string& request, ChildRun& run)>;

ChildRun Spawn(const std::vector<std::string>& args, const Environment& environment = {},
               const AwaitHandler& on_await = {}) {
  // The child is this program again, in its child role.
  std::vector<std::string> command{"/proc/self/exe"};
  command.insert(command.end(), args.begin(), args.end());
  ChildRun run;
  run.spawned = Now();
  g_autoptr(GSubprocess) child = Start(
      command, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE), environment);
  const pid_t pid = std::stoi(g_subprocess_get_identifier(child));
  const auto to_child = Glib::wrap(g_subprocess_get_stdin_pipe(child), true);
  const auto from_child = Gio::DataInputStream::create(Glib::wrap(g_subprocess_get_stdout_pipe(child), true));
  std::string text;
  while (from_child->read_line(text)) {
    const auto space = text.find(' ');
    const std::string name = text.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
    if (name == "end") break;  // the engine's helpers may hold the pipe open a while longer
    if (name == "ready") {
      run.roles[rest] = TreeMemoryByRole(pid);
      for (const auto& [role, memory] : run.roles[rest]) run.pss_kib[rest] += memory.pss_kib;
      to_child->write("\n");
      to_child->flush();
    } else if (name == "await") {
      if (on_await) on_await(rest, run);
      to_child->write("\n");
      to_child->flush();
    } else if (name == "error:") {
      std::fprintf(stderr, "%s\n", text.c_str());
    } else if (!rest.empty()) {
      run.values.emplace(name, std::stoll(rest));
    }
  }
  to_child->close();
  g_subprocess_wait(child, nullptr, nullptr);
  return run;
}

// A session bus of its own with the accessibility bus on it, as on a screen reader user's
// desktop: GTK then exports every widget to the accessibility bus.
class AccessibilityBus {
 public:
  AccessibilityBus()
      : session_(Start({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                       GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE))) {
    const auto from_bus = Gio::DataInputStream::create(Glib::wrap(g_subprocess_get_stdout_pipe(session_), true));
    std::string address;
    from_bus->read_line(address);
    environment_ = {{"DBUS_SESSION_BUS_ADDRESS", address}, {"GTK_A11Y", "atspi"}};
    // Asking for the accessibility bus's address has the session bus start at-spi-bus-launcher,
    // which starts the accessibility bus; the answer comes once it runs.
    g_autoptr(GSubprocess) ask = Start({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                                       G_SUBPROCESS_FLAGS_STDOUT_SILENCE, environment_);
    if (!g_subprocess_wait_check(ask, nullptr, nullptr)) std::fprintf(stderr, "The accessibility bus did not start.\n");
  }
  ~AccessibilityBus() {
    // The launcher and its bus end with the session bus.
    g_subprocess_send_signal(session_, SIGTERM);
    g_subprocess_wait(session_, nullptr, nullptr);
    g_object_unref(session_);
  }
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  const Environment& environment() const { return environment_; }

 private:
  GSubprocess* session_;
  Environment environment_;
};

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(std::int64_t us) { return static_cast<double>(us) / 1000.0; }
double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

// A figure's target: the figure itself, or where `unit` is "x" its ratio to the bare figure
// beside it, at most `limit` (below it where `below`); `of` says what that bare figure is
// where its row does not. A row without a limit has no target.
struct Target {
  const char* limit = nullptr;
  const char* unit = "";
  const char* of = "";
  bool below = false;
};

// Figures are no tests: a missed target is said in its row, and the benchmark goes on.
void Row(const char* figure, double ours, double bare, const char* unit, const Target& target = {}) {
  std::string goal, missed;
  if (target.limit) {
    const std::string limit = std::string(target.limit) + target.unit;
    goal = (target.below ? "< " : "<= ") + limit + (*target.of ? std::string(" ") + target.of : "");
    const bool ratio = std::strcmp(target.unit, "x") == 0;
    const double value = ratio ? ours / bare : ours, most = std::stod(target.limit);
    if ((ratio && bare <= 0) || ours < 0 || (target.below ? value >= most : value > most)) {
      missed = "  MISSED target " + limit;
    }
  }
  std::printf("%-44s %10.1f %10.1f %-4s %8s  %s%s\n", figure, ours, bare, unit,
              bare > 0 ? (std::to_string(ours / bare).substr(0, 5) + "x").c_str() : "-", goal.c_str(), missed.c_str());
}

// The process tree's memory at one "ready" of each run, in MiB.
std::vector<double> PssAt(const std::vector<ChildRun>& runs, const std::string& ready) {
  std::vector<double> mib;
  for (const ChildRun& run : runs) mib.push_back(MiB(run.pss_kib.at(ready)));
  return mib;
}

// What each window after the first adds, in MiB, in each run.
std::vector<double> PerFurtherWindow(const std::vector<ChildRun>& runs) {
  std::vector<double> mib;
  for (const ChildRun& run : runs) mib.push_back(MiB(run.pss_kib.at("5") - run.pss_kib.at("1")) / 4);
  return mib;
}

// The figures a user sees: from the window's map, and from the press on New by each road, to
// the moment the page area shows what a picture of the settled homepage shows; beside them
// the bare window's start to its page on screen, taken the same way.
constexpr int kRestMs = 250;  // how long the pointer or the focus rests on New before the press
// How long Ctrl is down before N, as a typist's fingers press them.
constexpr int kModifierLeadMs = 100;

Area ReadArea(std::istringstream& in) {
  Area area;
  in >> area.x >> area.y >> area.width >> area.height;
  return area;
}

bool SameArea(const Area& a, const Area& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Rest(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Reference {
  Area area;
  Picture picture;
};

// A picture of the settled page, taken in a run of its own.
Reference TakeReference(Screen& screen, const std::vector<std::string>& args) {
  Reference reference;
  Spawn(args, {}, [&](const std::string& request, ChildRun&) {
    std::istringstream in(request);
    std::string verb;
    in >> verb;
    if (verb != "view") return;
    reference.area = ReadArea(in);
    Rest(200);  // the page has settled: two pictures in a row must agree
    reference.picture = screen.Grab(reference.area);
    if (!Shows(screen.Grab(reference.area), reference.picture)) std::fprintf(stderr, "The page did not settle.\n");
  });
  if (reference.area.Empty()) std::fprintf(stderr, "No picture of %s %s.\n", args[0].c_str(), args[1].c_str());
  return reference;
}

// One run of the program: the map, then New by the keyboard, the File menu and the mouse.
ChildRun ScreenRun(Screen& screen, const Reference& home) {
  auto watch = std::make_unique<PictureWatch>(home.area, home.picture);
  return Spawn({"app", "screen"}, {}, [&](const std::string& request, ChildRun& run) {
    std::istringstream in(request);
    std::string verb;
    in >> verb;
    if (verb == "view") {
      if (!SameArea(ReadArea(in), home.area)) std::fprintf(stderr, "The page area moved.\n");
      run.values.emplace("on-screen", watch->Seen(0));
      watch.reset();
    } else if (verb == "click") {
      int x = 0, y = 0;
      in >> x >> y;
      screen.MovePointer(x, y);
      Rest(50);
      screen.Click();
    } else if (verb == "new-by-shortcut") {
      PictureWatch opened(home.area, home.picture);
      screen.HoldKey("Control_L", true);
      Rest(kModifierLeadMs);
      const std::int64_t pressed = Now();
      screen.PressKey("n");
      screen.HoldKey("Control_L", false);
      const std::int64_t seen = opened.Seen(10000);
      run.values.emplace(verb, seen < 0 ? -1 : seen - pressed);
    } else if (verb.rfind("new-by-", 0) == 0) {
      const bool keys = verb == "new-by-key";
      PictureWatch opened(home.area, home.picture);
      if (keys) {
        screen.PressKey("Tab");  // from the status line to New
      } else {
        int x = 0, y = 0;
        in >> x >> y;
        screen.MovePointer(x, y);
      }
      Rest(kRestMs);
      const std::int64_t pressed = Now();
      if (keys) {
        screen.PressKey("Return");
      } else {
        screen.Click();
      }
      const std::int64_t seen = opened.Seen(10000);
      run.values.emplace(verb, seen < 0 ? -1 : seen - pressed);
    }
  });
}

// The bare window's start: from its process's start to its page on screen.
std::int64_t BareScreenRun(const Reference& page) {
  PictureWatch watch(page.area, page.picture);
  const ChildRun run = Spawn({"bare", "screen"});
  const std::int64_t seen = watch.Seen(0);
  return seen < 0 ? -1 : seen - run.spawned;
}

void ScreenFigures(int runs) {
  Screen screen;
  // The pointer waits in a corner, over no control and no link.
  const Area whole = screen.Bounds();
  screen.MovePointer(whole.width - 1, whole.height - 1);
  const Reference home = TakeReference(screen, {"app", "reference"});
  const Reference bare_page = TakeReference(screen, {"bare", "reference"});
  std::map<std::string, std::vector<double>> ms;
  int missed = 0;
  auto add = [&](const std::string& figure, std::int64_t us) {
    if (us < 0) {
      ++missed;
      return;
    }
    ms[figure].push_back(Ms(us));
  };
  for (int i = 0; i < runs; ++i) {
    screen.MovePointer(whole.width - 1, whole.height - 1);
    const ChildRun app = ScreenRun(screen, home);
    const std::int64_t on_screen = app.Value("on-screen"), mapped = app.Value("mapped");
    add("map", on_screen < 0 || mapped < 0 ? -1 : std::max<std::int64_t>(0, on_screen - mapped));
    for (const char* road : {"new-by-shortcut", "new-by-key", "new-by-menu", "new-by-mouse"}) add(road, app.Value(road));
    screen.MovePointer(whole.width - 1, whole.height - 1);
    add("bare", BareScreenRun(bare_page));
    if (g_getenv("KIVO_BENCH_VERBOSE")) {
      std::fprintf(stderr, "run %d: map %.1f ctrl+n %.1f key %.1f menu %.1f mouse %.1f bare %.1f ms\n", i,
                   Ms(on_screen - mapped), Ms(app.Value("new-by-shortcut")), Ms(app.Value("new-by-key")),
                   Ms(app.Value("new-by-menu")),
                   Ms(app.Value("new-by-mouse")), ms["bare"].empty() ? -1.0 : ms["bare"].back());
    }
  }
  if (missed) std::fprintf(stderr, "%d screen figures never showed the page.\n", missed);
  const double bare = Median(ms["bare"]);
  Row("window mapped to homepage on screen", Median(ms["map"]), bare, "ms", {"0.15", "x", "bare start-to-screen"});
  Row("New clicked (rest 250 ms) to homepage on screen", Median(ms["new-by-mouse"]), bare, "ms",
      {"0.30", "x", "bare start-to-screen"});
  Row("File>New to homepage on screen", Median(ms["new-by-menu"]), bare, "ms", {"0.50", "x", "bare start-to-screen"});
  Row("Tab to New, Enter, to homepage on screen", Median(ms["new-by-key"]), bare, "ms",
      {"0.50", "x", "bare start-to-screen"});
  Row("Ctrl+N (Ctrl 100 ms first) to homepage on screen", Median(ms["new-by-shortcut"]), bare, "ms",
      {"0.50", "x", "bare start-to-screen"});
}

// The median load of each of `runs` runs of a navigation scenario, the program's and the
// bare window's in turn, and the CPU time each process used for one load, by role. The time
// of one load swings by a tenth from run to run; the work each process does for it swings
// far less.
struct Navigations {
  std::vector<double> loads[2];
  std::map<std::string, std::vector<double>> cpu[2];  // microseconds a load, by role
};

Navigations Navigate(const char* scenario, int runs) {
  const BenchPages& pages = *PagesOf(scenario);
  Navigations figures;
  for (int i = 0; i < runs; ++i) {
    for (int side = 0; side < 2; ++side) {
      const ChildRun run = Spawn({side == 0 ? "app" : "bare", scenario});
      std::vector<double> ms;
      for (std::int64_t us : run.All("nav")) ms.push_back(Ms(us));
      if (static_cast<int>(ms.size()) != pages.loads) continue;  // the run failed, and said why
      ms.erase(ms.begin(), ms.begin() + kWarmUpLoads);
      figures.loads[side].push_back(Median(ms));
      for (const char* role : {"own", "web", "network"}) {
        const std::int64_t total = run.Value(std::string("cpu-") + role);
        if (total >= 0) {
          figures.cpu[side][role].push_back(static_cast<double>(total) * 1000 / (pages.loads - kWarmUpLoads));
        }
      }
    }
  }
  return figures;
}

// Loads of a small loopback page, with their CPU, and of an article.
void NavigateFigures(int runs) {
  Navigations small = Navigate("navigate", runs);
  Row("Enter to loopback page loaded (median)", Median(small.loads[0]), Median(small.loads[1]), "ms", {"1.05", "x"});
  for (const auto& [figure, role] : {std::pair{"  CPU per load: the program's own process", "own"},
                                     {"  CPU per load: the page processes", "web"},
                                     {"  CPU per load: the network process", "network"}}) {
    Row(figure, Median(small.cpu[0][role]), Median(small.cpu[1][role]), "us");
  }
  const Navigations articles = Navigate("navigate-articles", runs);
  Row("Enter to loopback article loaded (median)", Median(articles.loads[0]), Median(articles.loads[1]), "ms",
      {"1.0", "x"});
}

// A page that does nothing but turn its timer, in the program and in the bare window in turn:
// the longest pause between two turns, and how many were as long as a frame, medians of the
// runs. Whatever holds a page's thread (the engine's own housekeeping, say) shows here.
void PauseFigures(int runs) {
  std::vector<double> longest[2], frames[2];
  for (int i = 0; i < runs; ++i) {
    for (int side = 0; side < 2; ++side) {
      const ChildRun run = Spawn({side == 0 ? "app" : "bare", "pauses"});
      if (run.Value("pause-longest") < 0) continue;  // the run failed, and said why
      longest[side].push_back(Ms(run.Value("pause-longest")));
      frames[side].push_back(static_cast<double>(run.Value("pause-frames")));
    }
  }
  Row("a page's longest pause in 10 s (timer)", Median(longest[0]), Median(longest[1]), "ms", {"1.5", "x"});
  Row("  its pauses of a frame (16 ms) or more", Median(frames[0]), Median(frames[1]), "", {"1", ""});
}

// A large download from loopback, the program's runs and the bare window's in turn, each in a
// home folder of its own that goes with the run. The program's save dialog is answered with
// Enter, as a user answers it; the bare window saves without asking.
void DownloadFigures(int runs) {
  Screen screen;
  // Served by this process, so that its writing counts in neither child's figures.
  const FileServer server(kDownloadName, kDownloadBytes);
  std::map<std::string, std::vector<double>> figures[2];  // the program's, the bare window's
  for (int i = 0; i < runs; ++i) {
    for (int side = 0; side < 2; ++side) {
      g_autofree char* home = g_dir_make_tmp("kivo-bench-XXXXXX", nullptr);
      // The save dialog keeps its settings as it closes: in memory, where there is no session bus.
      const ChildRun run = Spawn({side == 0 ? "app" : "bare", "download", server.Url()},
                                 {{"HOME", home}, {"GSETTINGS_BACKEND", "memory"}},
                                 [&](const std::string& request, ChildRun&) {
                                   if (request == "save") screen.PressKey("Return");
                                 });
      std::filesystem::remove_all(home);
      for (const auto& [name, value] : run.values) {
        figures[side][name].push_back(name == "download" ? Ms(value) : static_cast<double>(value));
      }
    }
    if (g_getenv("KIVO_BENCH_VERBOSE")) {
      std::fprintf(stderr, "run %d: kivo %.0f ms (web %.0f, own %.0f, network %.0f CPU ms), bare %.0f ms (web %.0f, "
                   "own %.0f, network %.0f)\n", i, figures[0]["download"].back(), figures[0]["cpu-web"].back(),
                   figures[0]["cpu-own"].back(), figures[0]["cpu-network"].back(), figures[1]["download"].back(),
                   figures[1]["cpu-web"].back(), figures[1]["cpu-own"].back(), figures[1]["cpu-network"].back());
    }
  }
  auto row = [&](const char* figure, const std::string& name, const Target& target = {}) {
    Row(figure, Median(figures[0][name]), Median(figures[1][name]), "ms", target);
  };
  row("500 MiB download from loopback (median)", "download", {"1.10", "x"});
  row("  CPU meanwhile: the page processes", "cpu-web");
  row("  CPU meanwhile: the program's own process", "cpu-own");
  row("  CPU meanwhile: the network process", "cpu-network");
}

// The process tree's memory after the homepage, and where it is: the program's own process,
// its page's process and its network process, each beside the bare window's.
void MemoryAfterHomepage(const std::vector<ChildRun>& app, const std::vector<ChildRun>& bare) {
  Row("memory after the homepage (PSS, tree)", Median(PssAt(app, "")), Median(PssAt(bare, "")), "MiB");
  auto median = [](const std::vector<ChildRun>& runs, const std::string& role, long ProcessMemory::*figure) {
    std::vector<double> mib;
    for (const ChildRun& run : runs) {
      const auto& roles = run.roles.at("");
      const auto found = roles.find(role);
      mib.push_back(MiB(found == roles.end() ? 0 : found->second.*figure));
    }
    return Median(mib);
  };
  const std::pair<const char*, const char*> processes[] = {
      {"own", "  own process"}, {"web", "  page process"}, {"network", "  network process"}};
  for (const auto& [role, name] : processes) {
    const std::string process = name;
    Row((process + " (PSS)").c_str(), median(app, role, &ProcessMemory::pss_kib),
        median(bare, role, &ProcessMemory::pss_kib), "MiB");
    Row((process + ", written (private dirty)").c_str(), median(app, role, &ProcessMemory::private_dirty_kib),
        median(bare, role, &ProcessMemory::private_dirty_kib), "MiB");
  }
}

// The memory after the homepage alone, medians of `runs` runs of each taken in turn.
void ProcessFigures(int runs) {
  std::vector<ChildRun> app, bare;
  for (int i = 0; i < runs; ++i) {
    app.push_back(Spawn({"app", "start"}));
    bare.push_back(Spawn({"bare", "start"}));
  }
  MemoryAfterHomepage(app, bare);
}

int RunAll() {
  Gio::init();
  // The engine's memory after a load lands on one of a few levels from run to run (how much
  // painting state its renderer happens to keep), so each memory figure is the median of
  // several runs, the program's and the bare window's taken in turn.
  constexpr int kRuns = 5;
  std::printf("%-44s %10s %10s %-4s %8s  %s\n", "figure", "kivo", "bare", "unit", "ratio", "target");

  std::vector<double> start_to_map, map_to_load, bare_start_to_load, bare_start_to_map;
  std::vector<ChildRun> starts, bare_starts;
  for (int i = 0; i < kRuns; ++i) {
    const ChildRun& app = starts.emplace_back(Spawn({"app", "start"}));
    const ChildRun& bare = bare_starts.emplace_back(Spawn({"bare", "start"}));
    start_to_map.push_back(Ms(app.Value("mapped") - app.spawned));
    map_to_load.push_back(Ms(std::max<std::int64_t>(0, app.Value("loaded") - app.Value("mapped"))));
    bare_start_to_map.push_back(Ms(bare.Value("mapped") - bare.spawned));
    bare_start_to_load.push_back(Ms(bare.Value("loaded") - bare.spawned));
  }
  Row("start to window mapped (splash 1.5 s)", Median(start_to_map), Median(bare_start_to_map), "ms");
  Row("window mapped to homepage loaded", Median(map_to_load), Median(bare_start_to_load), "ms",
      {"0.15", "x", "bare start-to-load"});
  MemoryAfterHomepage(starts, bare_starts);

  NavigateFigures(kRuns);
  PauseFigures(3);

  std::vector<ChildRun> app_windows, bare_windows;
  for (int i = 0; i < kRuns; ++i) {
    app_windows.push_back(Spawn({"app", "windows"}));
    bare_windows.push_back(Spawn({"bare", "windows"}));
  }
  std::vector<double> news;
  for (const ChildRun& run : app_windows) {
    for (std::int64_t us : run.All("new")) news.push_back(Ms(us));
  }
  Row("New pressed to its homepage loaded (median)", Median(news), Median(bare_start_to_load), "ms",
      {"0.15", "x", "bare start-to-load"});
  Row("memory, one window (PSS, tree)", Median(PssAt(app_windows, "1")), Median(PssAt(bare_windows, "1")), "MiB",
      {"1.0", "x"});
  Row("memory, New pointed at, 6.5 s on, vs 1 window", Median(PssAt(app_windows, "idle")),
      Median(PssAt(app_windows, "1")), "MiB", {"1.0", "x"});
  Row("memory, five windows (PSS, tree)", Median(PssAt(app_windows, "5")), Median(PssAt(bare_windows, "5")), "MiB");
  Row("memory each further window adds", Median(PerFurtherWindow(app_windows)), Median(PerFurtherWindow(bare_windows)),
      "MiB", {"1.0", "x"});

  const ChildRun churn = Spawn({"app", "churn"});
  Row("memory after 100 New + Quit, vs before", MiB(churn.pss_kib.at("after")), MiB(churn.pss_kib.at("before")), "MiB",
      {"1.10", "x"});

  DownloadFigures(kRuns);

  const AccessibilityBus bus;
  const ChildRun favourites = Spawn({"favourites"}, bus.environment());
  Row("Favorites to 10,000 on screen, a11y bus on", Ms(favourites.Value("favourites-load")), 0, "ms", {"100", " ms"});
  Row("reading one favourite", static_cast<double>(favourites.Value("favourite-read")), 0, "us",
      {.limit = "1000", .unit = " us", .below = true});

  ScreenFigures(kRuns);
  return 0;
}

}  // namespace
}  // namespace kivo::bench

int main(int argc, char** argv) {
  using namespace kivo::bench;
  const std::string address = argc >= 4 ? argv[3] : "";
  if (argc >= 3 && std::strcmp(argv[1], "app") == 0) return RunApp(argv[2], address);
  if (argc >= 3 && std::strcmp(argv[1], "bare") == 0) return RunBare(argv[2], address);
  if (argc >= 2 && std::strcmp(argv[1], "favourites") == 0) return RunFavourites();
  // The figures of one kind alone, medians of N runs.
  const std::pair<const char*, void (*)(int)> alone[] = {
      {"download", DownloadFigures}, {"screen", ScreenFigures}, {"navigate", NavigateFigures}, {"memory", ProcessFigures},
      {"pauses", PauseFigures}};
  for (const auto& [name, figures] : alone) {
    if (argc < 2 || std::strcmp(argv[1], name) != 0) continue;
    Gio::init();
    figures(argc >= 3 ? std::atoi(argv[2]) : 5);
    return 0;
  }
  return RunAll();
}
