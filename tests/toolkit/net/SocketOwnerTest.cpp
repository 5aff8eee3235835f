// Finding who owns a socket by its address pair: through netlink on real
// loopback sockets, and in the text of /proc/net/tcp.
#include "toolkit/net/SocketOwner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

TSocketEnd Local(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return TSocketEnd::Of(address);
}

// A listening socket on an ephemeral port of 127.0.0.1 and a client
// connected to it (not accepted).
struct LoopbackPair {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  TSocketEnd clientEnd, serverEnd;
  LoopbackPair() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener, 5), 0);
    serverEnd = Local(listener);
    address.sin_port = serverEnd.Port;
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    clientEnd = Local(client);
  }
  ~LoopbackPair() {
    if (client >= 0) ::close(client);
    ::close(listener);
  }
};

uint64_t InodeOf(int fd) {
  struct stat status{};
  ::fstat(fd, &status);
  return status.st_ino;
}

std::string ProcNetTcp() {
  std::ifstream file("/proc/net/tcp");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SocketOwner, NetlinkFindsTheClientsSocketWithItsUserAndInode) {
  LoopbackPair pair;
  std::optional<TSocketOwner> owner;
  if (!FindSocketOwnerByNetlink(pair.clientEnd, pair.serverEnd, owner))
    GTEST_SKIP() << "no socket-diagnostics netlink here";
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->Uid, ::geteuid());
  EXPECT_EQ(owner->Inode, InodeOf(pair.client));
  // The same through the public lookup and through the table.
  EXPECT_EQ(FindSocketOwner(pair.clientEnd, pair.serverEnd)->Inode, owner->Inode);
  const std::optional<TSocketOwner> listed = FindSocketOwnerInProcNetTcp(ProcNetTcp(), pair.clientEnd, pair.serverEnd);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->Uid, owner->Uid);
  EXPECT_EQ(listed->Inode, owner->Inode);
}

// A client that closed before its connection was accepted: its socket is
// held by no process (inode 0) or already gone; a pair that never existed
// is not found, nor is the listener of a port taken for a peer's.
TEST(SocketOwner, AClosedClientsSocketIsHeldByNoOne) {
  LoopbackPair pair;
  std::optional<TSocketOwner> owner;
  if (!FindSocketOwnerByNetlink(pair.clientEnd, pair.serverEnd, owner))
    GTEST_SKIP() << "no socket-diagnostics netlink here";
  ::close(pair.client);
  pair.client = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    ASSERT_TRUE(FindSocketOwnerByNetlink(pair.clientEnd, pair.serverEnd, owner));
    if (!owner || owner->Inode == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_TRUE(!owner || owner->Inode == 0) << "inode " << owner->Inode;

  TSocketEnd nobody = pair.clientEnd;
  nobody.Port = htons(ntohs(nobody.Port) == 65535 ? 1 : ntohs(nobody.Port) + 1);
  ASSERT_TRUE(FindSocketOwnerByNetlink(nobody, pair.serverEnd, owner));
  EXPECT_FALSE(owner);
  ASSERT_TRUE(FindSocketOwnerByNetlink(pair.serverEnd, nobody, owner));
  EXPECT_FALSE(owner) << "the listener on the port is no peer's socket";
}

// The table as the kernel writes it: addresses as the hexadecimal value of
// the word in memory, ports in host order; a listener and a TIME_WAIT line.
TEST(SocketOwner, ProcNetTcpLinesAreMatchedOnBothEnds) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:05DC 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 31337 1 "
      "0000000000000000 100 0 0 10 0\n"
      "   1: 0100007F:9C40 0100007F:05DC 01 00000000:00000000 02:0000A4B1 00000000 65534        0 424242 2 "
      "0000000000000000 20 4 30 10 -1\n"
      "   2: 0100007F:9C41 0100007F:05DC 06 00000000:00000000 03:00001770 00000000     0        0 0 3 "
      "0000000000000000\n"
      "   3: 1400A8C0:9C42 1400A8C0:05DC 01 00000000:00000000 00:00000000 00000000  1000        0 99 1 "
      "0000000000000000 20 4 30 10 -1\n";
  auto end = [](const char* dotted, uint16_t port) {
    in_addr address{};
    ::inet_pton(AF_INET, dotted, &address);
    return TSocketEnd{address.s_addr, htons(port)};
  };
  const TSocketEnd server = end("127.0.0.1", 1500);
  struct Case {
    TSocketEnd local, remote;
    bool found;
    uint32_t uid;
    uint64_t inode;
  };
  const Case cases[] = {
      {end("127.0.0.1", 40000), server, true, 65534, 424242},
      {end("127.0.0.1", 40001), server, true, 0, 0},  // TIME_WAIT: held by no one
      {end("192.168.0.20", 40002), end("192.168.0.20", 1500), true, 1000, 99},
      {end("127.0.0.1", 40003), server, false, 0, 0},
      {server, end("127.0.0.1", 40000), false, 0, 0},  // the ends the other way round
      {server, end("0.0.0.0", 0), false, 0, 0},        // the listener is no peer
  };
  for (const Case& c : cases) {
    const std::optional<TSocketOwner> owner = FindSocketOwnerInProcNetTcp(table, c.local, c.remote);
    ASSERT_EQ(owner.has_value(), c.found) << ntohs(c.local.Port);
    if (!owner) continue;
    EXPECT_EQ(owner->Uid, c.uid) << ntohs(c.local.Port);
    EXPECT_EQ(owner->Inode, c.inode) << ntohs(c.local.Port);
  }
  EXPECT_FALSE(FindSocketOwnerInProcNetTcp("", server, server));
  EXPECT_FALSE(FindSocketOwnerInProcNetTcp("heading only\n", server, server));
}

}  // namespace
