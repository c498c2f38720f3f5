// How long ago processes last had bytes from a server, as the kernel counts them.
#include "webkit/network_receipts.h"

#include <glib.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace kivo {

namespace {

// The kernel's numbers of the sockets the process holds open.
void AddSocketsOf(pid_t process, std::set<ino_t>& sockets) {
  const std::string folder = "/proc/" + std::to_string(process) + "/fd";
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  // A folder that can't be opened, as when the process has ended, gives a null `dir`: the loop
  // never runs and the set stays as it was.
  while (const char* fd = dir ? g_dir_read_name(dir) : nullptr) {
    g_autofree char* target = g_file_read_link((folder + "/" + fd).c_str(), nullptr);
    unsigned long inode = 0;
    // A link reading "socket:[48213]" adds 48213; files, pipes and a descriptor closed since the
    // listing add nothing.
    if (target && std::sscanf(target, "socket:[%lu]", &inode) == 1) sockets.insert(static_cast<ino_t>(inode));
  }
}

// The least time since data came on any of `sockets` among the kernel's established TCP
// connections of one address family, through its socket diagnostics.
std::optional<std::chrono::milliseconds> SinceLastReceived(int family, const std::set<ino_t>& sockets) {
  const int diag = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diag < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof(ask);
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = static_cast<__u8>(family);
  ask.request.sdiag_protocol = IPPROTO_TCP;
  // States are a bit mask, so one bit limits the dump to established connections. The dump is not
  // limited to our processes: their sockets are picked out by inode below.
  ask.request.idiag_states = 1u << TCP_ESTABLISHED;
  // Extensions are numbered from 1 but their bits from 0, hence the minus one; this one makes the
  // kernel attach a tcp_info to each connection.
  ask.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
  std::optional<std::chrono::milliseconds> least;
  alignas(nlmsghdr) std::array<char, 32768> buffer;
  // A request not sent whole starts the loop as done, so nothing is waited for and the socket is
  // still closed.
  for (bool done = send(diag, &ask, sizeof(ask), 0) != static_cast<ssize_t>(sizeof(ask)); !done;) {
    auto got = static_cast<int>(recv(diag, buffer.data(), buffer.size(), 0));
    if (got <= 0) break;
    // One read can hold several messages; NLMSG_NEXT takes each one's length off `got`, which
    // NLMSG_OK checks.
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, got);
         message = NLMSG_NEXT(message, got)) {
      if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
        // The break leaves only the inner loop; `done` keeps the outer one from waiting for
        // another read.
        done = true;
        break;
      }
      auto* connection = static_cast<inet_diag_msg*>(NLMSG_DATA(message));
      if (!sockets.contains(connection->idiag_inode)) continue;
      int left = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(*connection)));
      for (auto* attribute = reinterpret_cast<rtattr*>(connection + 1); RTA_OK(attribute, left);
           attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type != INET_DIAG_INFO) continue;
        tcp_info info{};
        // The kernel's tcp_info may differ in length from the one built against, so only the
        // shorter length is copied.
        std::memcpy(&info, RTA_DATA(attribute), std::min<std::size_t>(RTA_PAYLOAD(attribute), sizeof(info)));
        const std::chrono::milliseconds since{info.tcpi_last_data_recv};
        least = least ? std::min(*least, since) : since;
      }
    }
  }
  close(diag);
  return least;
}

}  // namespace

std::optional<std::chrono::milliseconds> SinceLastReceived(const std::vector<pid_t>& processes) {
  std::set<ino_t> sockets;
  for (pid_t process : processes) AddSocketsOf(process, sockets);
  if (sockets.empty()) return std::nullopt;
  std::optional<std::chrono::milliseconds> least;
  // Each dump covers one family: 1200 ms from IPv4 and 300 ms from IPv6 give 300, and a family
  // without an answer leaves the other's standing.
  for (int family : {AF_INET, AF_INET6}) {
    if (const auto since = SinceLastReceived(family, sockets)) least = least ? std::min(*least, *since) : since;
  }
  return least;
}

}  // namespace kivo
