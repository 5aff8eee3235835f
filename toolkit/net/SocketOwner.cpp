// Looks a TCP socket up by its address pair: one SOCK_DIAG_BY_FAMILY request
// for exactly that pair (no dump of the table), else a scan of /proc/net/tcp.
#include "toolkit/net/SocketOwner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Closes a descriptor when the scope ends.
struct TDescriptor {
  int fd;
  ~TDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

int OpenDiagnosticsLink() { return ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG); }

// Takes an open netlink link; as FindSocketOwnerByNetlink.
bool AskKernel(int link, TSocketEnd local, TSocketEnd remote, std::optional<TSocketOwner>& owner) {
  if (link < 0) return false;
  // A reply left behind by an earlier lookup that gave up is dropped first.
  alignas(nlmsghdr) char reply[8192];
  while (::recv(link, reply, sizeof reply, MSG_DONTWAIT) > 0) {
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = 1;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  // The socket's own end is the source: the kernel looks it up as if a
  // segment came from `remote` to `local`.
  message.request.id.idiag_sport = local.Port;
  message.request.id.idiag_dport = remote.Port;
  message.request.id.idiag_src[0] = local.Address;
  message.request.id.idiag_dst[0] = remote.Address;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(link, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
      static_cast<ssize_t>(sizeof message))
    return false;
  // The kernel answers while handling the request, so the reply is there.
  const ssize_t n = ::recv(link, reply, sizeof reply, MSG_DONTWAIT);
  if (n < static_cast<ssize_t>(sizeof(nlmsghdr))) return false;
  auto* header = reinterpret_cast<const nlmsghdr*>(reply);
  if (!NLMSG_OK(header, static_cast<unsigned>(n))) return false;
  if (header->nlmsg_type == NLMSG_ERROR) {
    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof *error)) return false;
    if (error->error == -ENOENT) {
      owner.reset();
      return true;
    }
    return false;  // not supported here, not permitted, ...: try the table
  }
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
    return false;
  const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
  // With no connection of that pair the kernel may offer a listening socket
  // on the port instead: that is not the peer's socket.
  if (found->idiag_state == TCP_LISTEN || found->id.idiag_dport != remote.Port ||
      found->id.idiag_dst[0] != remote.Address || found->id.idiag_sport != local.Port) {
    owner.reset();
    return true;
  }
  owner = TSocketOwner{found->idiag_uid, found->idiag_inode};
  return true;
}

}  // namespace

std::optional<TSocketOwner> FindSocketOwnerInProcNetTcp(std::string_view table, TSocketEnd local, TSocketEnd remote) {
  // Each line after the heading:
  //   sl: local:port remote:port st tx:rx tr:when retrnsmt uid timeout inode ...
  // with the addresses as the hexadecimal value of the 32-bit word in memory
  // (network byte order) and the ports in host byte order.
  std::size_t start = table.find('\n');
  while (start != std::string_view::npos && start + 1 < table.size()) {
    const std::size_t end = table.find('\n', start + 1);
    const std::string line(table.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    start = end;
    unsigned localAddress, localPort, remoteAddress, remotePort, state, uid;
    uint64_t inode;
    if (std::sscanf(line.c_str(), " %*u: %8X:%4X %8X:%4X %2X %*X:%*X %*X:%*X %*X %u %*d %" SCNu64, &localAddress,
                    &localPort, &remoteAddress, &remotePort, &state, &uid, &inode) != 7)
      continue;
    if (state == TCP_LISTEN) continue;
    if (localAddress == local.Address && localPort == ntohs(local.Port) && remoteAddress == remote.Address &&
        remotePort == ntohs(remote.Port))
      return TSocketOwner{uid, inode};
  }
  return std::nullopt;
}

// Takes the two ends; looks them up in /proc/net/tcp.
static std::optional<TSocketOwner> FindInTable(TSocketEnd local, TSocketEnd remote) {
  TDescriptor file{::open("/proc/net/tcp", O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  std::string table;
  char chunk[65536];
  ssize_t n;
  while ((n = ::read(file.fd, chunk, sizeof chunk)) > 0) table.append(chunk, static_cast<size_t>(n));
  return FindSocketOwnerInProcNetTcp(table, local, remote);
}

bool FindSocketOwnerByNetlink(TSocketEnd local, TSocketEnd remote, std::optional<TSocketOwner>& owner) {
  TDescriptor link{OpenDiagnosticsLink()};
  return AskKernel(link.fd, local, remote, owner);
}

std::optional<TSocketOwner> FindSocketOwner(TSocketEnd local, TSocketEnd remote) {
  std::optional<TSocketOwner> owner;
  if (FindSocketOwnerByNetlink(local, remote, owner)) return owner;
  return FindInTable(local, remote);
}

TSocketOwnerFinder::TSocketOwnerFinder() : link_(OpenDiagnosticsLink()) {}

TSocketOwnerFinder::~TSocketOwnerFinder() {
  if (link_ >= 0) ::close(link_);
}

std::optional<TSocketOwner> TSocketOwnerFinder::Find(TSocketEnd local, TSocketEnd remote) {
  std::optional<TSocketOwner> owner;
  if (AskKernel(link_, local, remote, owner)) return owner;
  return FindInTable(local, remote);
}
