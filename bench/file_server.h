#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::bench {

// A loopback server with one file of zeros, sent as an attachment, so that a browser saves it.
// It answers from threads of its own, in a process other than the one measured.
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

}  // namespace kivo::bench
