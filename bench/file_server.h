#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::bench {

// A loopback server with one file of zeros, sent as an attachment, so that a browser saves it.
// It writes from threads of its own: the event loop of the process it runs in, the one being
// measured, does none of its work.
class FileServer {
 public:
  FileServer(std::string name, std::uint64_t bytes);
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  std::string Url() const;

 private:
  void Accept();
  void Answer(int connection);

  const std::string name_;
  const std::uint64_t bytes_;
  int listener_;
  unsigned port_;
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> answers_;
  std::thread acceptor_;
};

// The file the download figure saves: its name, and 500 MiB.
inline const char* const kDownloadName = "large.bin";
inline constexpr std::uint64_t kDownloadBytes = std::uint64_t{500} << 20;

// Reports a download's time, and the CPU time each kind of process used meanwhile:
// "download US", "cpu-KIND MS".
void ReportDownload(std::int64_t us, const std::map<std::string, double>& before,
                    const std::map<std::string, double>& after);

// The CPU time (user and system) each kind of process of a tree has used so far, in ms: "self"
// for the root, "web" for the engine's page processes, "network" for its network process,
// "other" for the rest (its sandbox's helpers).
std::map<std::string, double> TreeCpuMs(pid_t root);

}  // namespace kivo::bench
