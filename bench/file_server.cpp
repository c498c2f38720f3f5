#include "file_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "measure.h"

namespace kivo::bench {

FileServer::FileServer(std::string name, std::uint64_t bytes)
    : name_(std::move(name)), bytes_(bytes), listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
  listen(listener_, 16);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

FileServer::~FileServer() {
  // Shutting the sockets down wakes every thread blocked on them.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int connection : connections_) shutdown(connection, SHUT_RDWR);
  }
  for (std::thread& answer : answers_) answer.join();
  for (int connection : connections_) close(connection);
  close(listener_);
}

std::string FileServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name_; }

void FileServer::Accept() {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(connection);
    answers_.emplace_back([this, connection] { Answer(connection); });
  }
}

void FileServer::Answer(int connection) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = read(connection, buffer, sizeof buffer);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const bool wanted = request.rfind("GET /" + name_ + " ", 0) == 0;
  const std::string head =
      wanted ? "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
               "filename=\"" + name_ + "\"\r\nContent-Length: " + std::to_string(bytes_) + "\r\n\r\n"
             : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  if (write(connection, head.data(), head.size()) < 0 || !wanted) return;
  static const std::string zeros(1 << 16, '\0');
  for (std::uint64_t left = bytes_; left > 0;) {
    const ssize_t sent = write(connection, zeros.data(), std::min<std::uint64_t>(left, zeros.size()));
    if (sent <= 0) return;
    left -= static_cast<std::uint64_t>(sent);
  }
}

namespace {

// The process's name and CPU time in ms, from /proc/PID/stat.
std::pair<std::string, double> CpuOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return {"", 0};
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) rest >> field;  // up to utime, the 14th field
  double user = 0, system = 0;
  rest >> user >> system;
  return {line.substr(open + 1, close - open - 1), (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK))};
}

}  // namespace

std::map<std::string, double> TreeCpuMs(pid_t root) {
  std::map<std::string, double> cpu{{"self", 0}, {"web", 0}, {"network", 0}, {"other", 0}};
  for (pid_t pid : TreePids(root)) {
    const auto [name, ms] = CpuOf(pid);
    const std::string kind = pid == root                          ? "self"
                             : name.rfind("WebKitWebProc", 0) == 0 ? "web"
                             : name.rfind("WebKitNetwork", 0) == 0 ? "network"
                                                                   : "other";
    cpu[kind] += ms;
  }
  return cpu;
}

void ReportDownload(std::int64_t us, const std::map<std::string, double>& before,
                    const std::map<std::string, double>& after) {
  Report("download " + std::to_string(us));
  for (const auto& [kind, ms] : after) {
    const auto it = before.find(kind);
    Report("cpu-" + kind + " " + std::to_string(static_cast<long>(ms - (it == before.end() ? 0 : it->second))));
  }
}

}  // namespace kivo::bench
