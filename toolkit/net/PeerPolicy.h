#pragma once
// Who may connect to the server. By default only a client on this machine
// whose socket belongs to the server's own user; the program's options widen
// that to listed IPv4 networks (--allow-remote CIDR) and to every local user
// (--allow-users). The component checks every accepted connection against it
// before the connection is greeted.
#include <cstdint>
#include <vector>

// An IPv4 network: an address in host byte order and the number of leading
// bits that count (0..32).
struct TIpv4Network {
  uint32_t Address = 0;
  int PrefixLength = 32;

  bool Contains(uint32_t address) const {
    if (PrefixLength <= 0) return true;
    const uint32_t mask = PrefixLength >= 32 ? ~uint32_t{0} : ~uint32_t{0} << (32 - PrefixLength);
    return (address & mask) == (Address & mask);
  }
};

struct TPeerPolicy {
  std::vector<TIpv4Network> RemoteNetworks;  // peers from other hosts accepted when in one of these
  bool AnyLocalUser = false;                 // a local peer of another user is accepted too
};
