/*
 * Takes one snapshot of /proc, noting the name and parent of each process, then walks down from
 * this process and collects the ids whose names match.
 */
#include "support/processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace kivo::test {

std::set<pid_t> DescendantsNamed(const std::string& prefix) {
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
    // A process that ended since the listing leaves an empty line and is skipped.
    if (open == std::string::npos || close == std::string::npos) continue;
    const pid_t pid = std::stoi(file);
    names[pid] = stat.substr(open + 1, close - open - 1);
    // In "42 (a b) S 9 ..." the bracket closes at 7, so the parent's id starts at 7 + 4 = 11.
    children.emplace(std::stoi(stat.substr(close + 4)), pid);
  }
  std::set<pid_t> found;
  std::vector<pid_t> todo{getpid()};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    // This process is itself a candidate, as the walk starts with it.
    if (names[pid].rfind(prefix, 0) == 0) found.insert(pid);
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) todo.push_back(it->second);
  }
  return found;
}

}  // namespace kivo::test
