// The engine's warm view: the next window's view takes its web process over, and one that no
// window takes is let go with its process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "support/engine_fixture.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

// The engine's web processes, among this test's descendants.
std::set<pid_t> WebProcesses() {
  std::multimap<pid_t, pid_t> children;
  std::map<pid_t, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string file = entry.path().filename();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const pid_t pid = std::stoi(file);
    names[pid] = stat.substr(open + 1, close - open - 1);
    children.emplace(std::stoi(stat.substr(close + 4)), pid);
  }
  std::set<pid_t> found;
  std::vector<pid_t> todo{getpid()};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    if (names[pid].rfind("WebKitWebProces", 0) == 0) found.insert(pid);
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) todo.push_back(it->second);
  }
  return found;
}

using WarmViewTest = test::EngineFixture;

TEST_F(WarmViewTest, TheNextWindowTakesOverTheOneProcessWarmingStarted) {
  // Earlier tests' processes may take a few seconds to end.
  ASSERT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
  engine.Warm();
  engine.Warm();  // while a view is warm already
  ASSERT_TRUE(RunUntil([] { return !WebProcesses().empty(); }, kLoadTimeout));
  const std::set<pid_t> warm = WebProcesses();
  EXPECT_EQ(warm.size(), 1u);

  Form1& w = OpenHome();
  EXPECT_EQ(WebProcesses(), warm) << "the window's view started a process of its own";

  // A window opened with nothing warm gets a process of its own, not the first window's.
  Form1& next = program.OpenBrowserWindow();
  ASSERT_TRUE(Loaded(next, "kivo:home"));
  EXPECT_EQ(WebProcesses().size(), 2u);
  EXPECT_TRUE(WebProcesses().count(*warm.begin())) << "the first window lost its process";
  next.close();
  w.close();
}

TEST_F(WarmViewTest, AWarmViewNoWindowTakesIsLetGoWithItsProcess) {
  ASSERT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
  WebEngine short_lived(prompter, {.warm_view_lifetime = std::chrono::milliseconds(500)});
  short_lived.Warm();
  ASSERT_TRUE(RunUntil([] { return !WebProcesses().empty(); }, kLoadTimeout));
  EXPECT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout)) << "a process is kept warm";
}

TEST_F(WarmViewTest, AnEngineGoneBeforeItsWarmViewsTimeIsUpLeavesNothingBehind) {
  {
    WebEngine short_lived(prompter, {.warm_view_lifetime = std::chrono::milliseconds(100)});
    short_lived.Warm();
  }
  // Past the lifetime: a timeout left behind would reach the freed engine now.
  test::RunFor(300);
  EXPECT_TRUE(RunUntil([] { return WebProcesses().empty(); }, kLoadTimeout));
}

}  // namespace
}  // namespace kivo
