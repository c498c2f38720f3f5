/*
 * Serves a single file of zeros over HTTP on the loopback address. The constructor opens the
 * listener and starts a thread that accepts connections, each of which gets a thread that answers
 * one request. The sockets and answering threads are kept in lists until the destructor, which
 * wakes, joins and closes them in that order.
 */
#include "file_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kivo::bench {

FileServer::FileServer(std::string name, std::uint64_t bytes)
    : name_(std::move(name)), bytes_(bytes), listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
  listen(listener_, 16);
  // The port was left at zero for bind, so the system picked a free one; Url needs its number.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

FileServer::~FileServer() {
  // Shutting the sockets down wakes every thread blocked on them.
  shutdown(listener_, SHUT_RDWR);
  // Once this thread has ended the lists can no longer grow, so the joins below need no lock.
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int connection : connections_) shutdown(connection, SHUT_RDWR);
  }
  for (std::thread& answer : answers_) answer.join();
  // Closed only after the joins: a descriptor closed earlier could be reused while a thread still
  // wrote to it.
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
  // The space after the name makes the match exact: "/large.bin2" gets the 404.
  const bool wanted = request.rfind("GET /" + name_ + " ", 0) == 0;
  const std::string head =
      wanted ? "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
               "filename=\"" + name_ + "\"\r\nContent-Length: " + std::to_string(bytes_) + "\r\n\r\n"
             : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  if (write(connection, head.data(), head.size()) < 0 || !wanted) return;
  static const std::string zeros(1 << 16, '\0');
  // A write may take less than it is offered, so only what was sent is subtracted. At full writes
  // of 64 KiB, 500 MiB takes 8000 rounds.
  for (std::uint64_t left = bytes_; left > 0;) {
    const ssize_t sent = write(connection, zeros.data(), std::min<std::uint64_t>(left, zeros.size()));
    if (sent <= 0) return;
    left -= static_cast<std::uint64_t>(sent);
  }
}

}  // namespace kivo::bench
