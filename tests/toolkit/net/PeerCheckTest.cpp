// Who may connect: CIDR containment, the decision for each kind of peer, the
// refusal lines and their counting.
#include "toolkit/net/PeerCheck.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

uint32_t HostOrder(const char* dotted) {
  in_addr address{};
  ::inet_pton(AF_INET, dotted, &address);
  return ntohl(address.s_addr);
}

// Unlike HostOrder, this keeps both address and port in network byte order, the form a sockaddr_in
// carries. The two helpers' values must not be mixed.
TSocketEnd End(const char* dotted, uint16_t port) {
  in_addr address{};
  ::inet_pton(AF_INET, dotted, &address);
  return {address.s_addr, htons(port)};
}

TEST(Ipv4Network, ContainsTheAddressesOfItsPrefix) {
  struct Case {
    const char* network;
    int prefix;
    const char* address;
    bool contained;
  };
  const Case cases[] = {
      {"10.0.0.0", 8, "10.255.1.2", true},         {"10.0.0.0", 8, "11.0.0.1", false},
      {"192.168.1.0", 24, "192.168.1.255", true},  {"192.168.1.0", 24, "192.168.2.1", false},
      {"192.168.1.77", 24, "192.168.1.3", true},   // host bits of the network do not count
      {"10.201.0.2", 32, "10.201.0.2", true},      {"10.201.0.2", 32, "10.201.0.3", false},
      {"0.0.0.0", 0, "203.0.113.9", true},         {"172.16.0.0", 12, "172.31.255.255", true},
      {"172.16.0.0", 12, "172.32.0.0", false},     {"128.0.0.0", 1, "127.255.255.255", false},
  };
  for (const Case& c : cases) {
    const TIpv4Network network{HostOrder(c.network), c.prefix};
    EXPECT_EQ(network.Contains(HostOrder(c.address)), c.contained) << c.network << "/" << c.prefix << " " << c.address;
  }
}

// The server's uid is 1000 in every case; the lookup answers with `owner`
// and counts its calls.
TEST(RefusalReason, DecidesByAddressThenByTheSocketsUser) {
  // Each owner is a uid followed by an inode. Inode 0 marks a socket that no process holds, and it
  // outranks the uid: a row below pairs the server's own uid 1000 with inode 0 and still expects
  // "peer gone".
  const TSocketOwner mine{1000, 4711}, other{65534, 4712}, gone{0, 0};
  const TPeerPolicy none;
  TPeerPolicy remote;
  remote.RemoteNetworks = {{HostOrder("10.201.0.0"), 24}};
  TPeerPolicy users;
  users.AnyLocalUser = true;
  struct Case {
    const char* name;
    // A reference, so the policies must be declared before the table and outlive it.
    const TPeerPolicy& policy;
    const char* peer;
    const char* server;
    std::optional<TSocketOwner> owner;
    std::string reason;
    // Expected number of lookup calls. Zero shows that the addresses or the policy settled the
    // matter alone, without asking who owns the socket.
    int lookups;
  };
  const Case cases[] = {
      {"loopback, own user", none, "127.0.0.1", "127.0.0.1", mine, "", 1},
      {"any 127/8 address", none, "127.3.4.5", "127.0.0.1", mine, "", 1},
      {"the machine's own LAN address", none, "192.168.1.20", "192.168.1.20", mine, "", 1},
      {"another user", none, "127.0.0.1", "127.0.0.1", other, "another user (uid 65534)", 1},
      {"socket gone", none, "127.0.0.1", "127.0.0.1", gone, "peer gone", 1},
      {"socket gone, held by no one but with a uid", none, "127.0.0.1", "127.0.0.1", TSocketOwner{1000, 0},
       "peer gone", 1},
      {"no such socket", none, "127.0.0.1", "127.0.0.1", std::nullopt, "peer gone", 1},
      {"another host", none, "10.201.0.2", "10.201.0.1", mine, "not this machine", 0},
      {"another host in an allowed network", remote, "10.201.0.2", "10.201.0.1", std::nullopt, "", 0},
      {"another host outside it", remote, "10.202.0.2", "10.202.0.1", std::nullopt, "not this machine", 0},
      {"a local user of another uid, allowed network notwithstanding", remote, "127.0.0.1", "127.0.0.1", other,
       "another user (uid 65534)", 1},
      {"every local user allowed", users, "127.0.0.1", "127.0.0.1", other, "", 0},
      {"every local user, yet not another host", users, "10.201.0.2", "10.201.0.1", mine, "not this machine", 0},
  };
  for (const Case& c : cases) {
    int lookups = 0;
    TSocketEnd askedLocal{}, askedRemote{};
    auto lookup = [&](TSocketEnd local, TSocketEnd remote) {
      ++lookups;
      askedLocal = local;
      askedRemote = remote;
      return c.owner;
    };
    const TSocketEnd peer = End(c.peer, 40000), server = End(c.server, 1500);
    EXPECT_EQ(RefusalReason(c.policy, peer, server, 1000, lookup), c.reason) << c.name;
    EXPECT_EQ(lookups, c.lookups) << c.name;
    // Without a call the recorded ends are still zero, so they are compared only when the lookup
    // ran.
    if (lookups > 0) {
      EXPECT_EQ(askedLocal, peer) << c.name << ": the peer's socket has the peer's end as its own";
      EXPECT_EQ(askedRemote, server) << c.name;
    }
  }
}

// The third field counts further refusals, and zero leaves the closing parenthesis out altogether.
// The connection-limit reason ends in a parenthesis of its own, so with a count two follow each
// other.
TEST(RefusalText, NamesTheAddressTheReasonAndTheCount) {
  EXPECT_EQ(RefusalText({"10.0.0.2", kNotThisMachine, 0}), "Connection from IP 10.0.0.2 refused: not this machine");
  EXPECT_EQ(RefusalText({"10.0.0.2", kNotThisMachine, 37}),
            "Connection from IP 10.0.0.2 refused: not this machine (37 more in the last second)");
  EXPECT_EQ(RefusalText({"127.0.0.1", AnotherUserReason(65534), 0}),
            "Connection from IP 127.0.0.1 refused: another user (uid 65534)");
  EXPECT_EQ(RefusalText({"127.0.0.1", kTooManyConnections, 1}),
            "Connection from IP 127.0.0.1 refused: too many connections (at most 256) (1 more in the last second)");
  EXPECT_EQ(RefusalText({"127.0.0.1", kPeerGone, 0}), "Connection from IP 127.0.0.1 refused: peer gone");
}

// A script of refusals ('r', with an address of its own each) and ends of
// seconds ('|'), and the lines it gives.
TEST(RefusalCounter, LogsTheFirstAtOnceAndTheRestOnceASecond) {
  struct Case {
    const char* script;
    std::vector<std::string> lines;
    bool countingAtTheEnd;
  };
  // In "rrr|" the first refusal is logged at once with count 0; the other two wait, and the end of
  // the second gives one line with the latest address and count 2. That line keeps the counting on
  // for another second, and only a second without refusals ends it. Hence "rr|r|" holds the third
  // refusal back and reports it as 1, while "rr||r" logs it at once as 0.
  const Case cases[] = {
      {"r", {"1.0.0.1 0"}, true},
      {"r|", {"1.0.0.1 0"}, false},
      {"rrr|", {"1.0.0.1 0", "1.0.0.3 2"}, true},  // the lone burst's count is not lost
      {"rrr||", {"1.0.0.1 0", "1.0.0.3 2"}, false},
      {"rr|r|", {"1.0.0.1 0", "1.0.0.2 1", "1.0.0.3 1"}, true},
      {"rr||r", {"1.0.0.1 0", "1.0.0.2 1", "1.0.0.3 0"}, true},
      {"r|r", {"1.0.0.1 0", "1.0.0.2 0"}, true},
      {"|r", {"1.0.0.1 0"}, true},
  };
  for (const Case& c : cases) {
    TRefusalCounter counter;
    std::vector<std::string> lines;
    int n = 0;
    // Both counter calls may give no line: Refused while it is counting, SecondOver when nothing
    // was held back.
    auto note = [&](const std::optional<TRefusal>& line) {
      if (line) lines.push_back(line->Address + " " + std::to_string(line->More));
    };
    for (const char* step = c.script; *step; ++step) {
      // The number goes up before use, so the nth refusal comes from 1.0.0.n and a line's address
      // tells which refusal it carries.
      if (*step == 'r') note(counter.Refused({"1.0.0." + std::to_string(++n), kPeerGone, 0}));
      else note(counter.SecondOver());
    }
    EXPECT_EQ(lines, c.lines) << c.script;
    EXPECT_EQ(counter.Counting(), c.countingAtTheEnd) << c.script;
  }
}

}  // namespace
