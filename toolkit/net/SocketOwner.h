#pragma once
// Who owns a TCP socket of this machine: the user and the inode of the socket
// whose local and remote IPv4 addresses are a given pair, found through the
// kernel's socket-diagnostics netlink interface, or /proc/net/tcp where that
// interface is not available.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string_view>

struct TSocketOwner {
  uint32_t Uid = 0;
  uint64_t Inode = 0;  // 0: no process holds the socket any more (closed, in TIME_WAIT)
};

// An IPv4 address and port, both in network byte order as in sockaddr_in.
struct TSocketEnd {
  uint32_t Address = 0;
  uint16_t Port = 0;
  static TSocketEnd Of(const sockaddr_in& address) { return {address.sin_addr.s_addr, address.sin_port}; }
  bool operator==(const TSocketEnd&) const = default;
};

// Takes the local and the remote end of a socket; returns its owner, or
// nothing when no such socket exists (or it cannot be looked up).
std::optional<TSocketOwner> FindSocketOwner(TSocketEnd local, TSocketEnd remote);

// The lookup through netlink alone. Returns false when the interface cannot be
// used (then `owner` is untouched); else true, with `owner` empty when there
// is no such socket.
bool FindSocketOwnerByNetlink(TSocketEnd local, TSocketEnd remote, std::optional<TSocketOwner>& owner);

// Lookups through one netlink socket kept open: they cost no descriptor of
// their own, so they still work when the process has used up its
// descriptors, and one system call less each.
class TSocketOwnerFinder {
 public:
  TSocketOwnerFinder();
  ~TSocketOwnerFinder();
  TSocketOwnerFinder(const TSocketOwnerFinder&) = delete;
  TSocketOwnerFinder& operator=(const TSocketOwnerFinder&) = delete;
  // As FindSocketOwner.
  std::optional<TSocketOwner> Find(TSocketEnd local, TSocketEnd remote);

 private:
  int link_ = -1;  // the netlink socket, or -1 where there is none: /proc/net/tcp is read
};

// Takes the text of /proc/net/tcp; returns the owner of the socket with these
// ends, or nothing when no line names them.
std::optional<TSocketOwner> FindSocketOwnerInProcNetTcp(std::string_view table, TSocketEnd local, TSocketEnd remote);
