// Faults of the network between the server and its clients: replies the
// system takes in pieces (a loopback MTU of 1500 and a client that reads at
// its own pace) arrive whole and in order, also at quit; a current client
// whose machine vanishes without closing is dropped within about 90 s, and
// the next client becomes current.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Delivery.h"
#include "harness/PeerNamespace.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Stress.h"
#include "harness/Subprocess.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kDown = "Connection to client is down";
const std::string kCaption(60000, 'x');
const std::string kCaptionItem = "Caption=" + kCaption;

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

bool InNamespaceOfItsOwn() {
  const char* isolated = std::getenv("TOBREL_E2E_IN_NETNS");
  return isolated && std::string(isolated) == "1";
}

// A `get` of the label's caption `times` times over, and its reply: a short
// instruction (one segment even at an MTU of 1500) with a long answer.
std::string RepeatedGet(int times) {
  std::string names;
  for (int i = 0; i < times; ++i) names += (i ? "," : "") + std::string("Caption");
  return "get Label1 " + names;
}
std::string RepeatedReply(int times) {
  std::string reply;
  for (int i = 0; i < times; ++i) reply += (i ? "," : "") + kCaptionItem;
  return reply + "\r\n";
}

class SmallMtu : public ServerTest {
 protected:
  // The label with the long caption is made while the loopback still has
  // its large MTU, so that the 60 kB instruction arrives in one read; then
  // the MTU drops to 1500 and the system takes long replies in pieces.
  void SetUp() override {
    if (!InNamespaceOfItsOwn()) GTEST_SKIP() << "changes the loopback MTU: only in a network namespace of its own";
    ServerTest::SetUp();
    Peer maker;
    ASSERT_TRUE(maker.Connect());
    ASSERT_TRUE(ExpectNext(maker, kGreeting));
    ASSERT_TRUE(maker.SendAll("create TLabel {" + kCaptionItem + ",Left=10,Top=10,Visible=0}"));
    ASSERT_TRUE(ExpectNext(maker, "Label1\r\n"));
    ASSERT_TRUE(maker.End(Peer::Ending::Clean));
    ASSERT_TRUE(Server().WaitForMessage(kDown));
    SetMtu("1500");
  }

  void TearDown() override {
    if (InNamespaceOfItsOwn()) SetMtu("65536");
    ServerTest::TearDown();
  }

  static void SetMtu(const std::string& mtu) {
    const CommandResult set = RunCommand({"ip", "link", "set", "lo", "mtu", mtu}, 10s);
    ASSERT_EQ(set.exitCode, 0) << "ip link set lo mtu " << mtu;
  }
};

// Each reply arrives whole, and the next one follows it, not glued to a
// fragment of it.
TEST_F(SmallMtu, LongRepliesArriveWholeAndInOrder) {
  Peer client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(ExpectNext(client, kGreeting));
  std::string figures;
  for (int times : {4, 70}) {
    const std::string reply = RepeatedReply(times);
    ASSERT_TRUE(client.SendAll(RepeatedGet(times)));
    ReadAtOwnPace(client, reply.size());
    const std::size_t arrived = client.Buffer().size();
    figures += " " + std::to_string(arrived) + " of " + std::to_string(reply.size()) + " bytes;";
    ASSERT_TRUE(client.SendAll("get Form1 Name"));
    EXPECT_TRUE(ExpectNext(client, reply, 10s)) << "reply of " << reply.size() << " bytes";
    EXPECT_TRUE(ExpectNext(client, "Name=Form1\r\n"));
    client.ReadSome(200ms);
    EXPECT_EQ(client.Buffer(), "");
    client.Buffer().clear();
  }
  const auto messages = Server().Messages();
  for (const auto& m : messages) EXPECT_NE(m.rfind("Server: ", 0), 0u) << Printable(m);
  std::cout << "[figures] MTU 1500, long replies before the next instruction:" << figures << "\n";
}

// quit behind a long reply that is still on its way: the reply, the answer
// to quit and the farewell all arrive whole, then the connection closes.
TEST_F(SmallMtu, QuitDeliversWhatIsQueuedBeforeClosing) {
  Peer client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(ExpectNext(client, kGreeting));
  const std::string reply = RepeatedReply(70);
  ASSERT_TRUE(client.SendAll(RepeatedGet(70)));
  ASSERT_TRUE(Server().WaitForMessage("get: Label1"));
  ASSERT_TRUE(client.SendAll("quit"));
  const std::string expected = reply + "Tobrel Exiting\r\nexit";
  ReadAtOwnPace(client, expected.size() + 1);
  const std::size_t arrived = client.Buffer().size();
  EXPECT_TRUE(ExpectNext(client, expected)) << arrived << " of " << expected.size() << " bytes";
  client.ReadSome(2s);
  EXPECT_TRUE(client.PeerClosed()) << "the connection stays open after quit";
  auto status = Server().WaitForExit(10s);
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  std::cout << "[figures] quit behind a long reply at MTU 1500: " << arrived << " of " << expected.size()
            << " bytes arrived before the close\n";
}

// A socket of a client in the peer namespace, read without the Peer helper.
struct RawClient {
  int fd = -1;
  std::string buffer;
  ~RawClient() {
    if (fd >= 0) ::close(fd);
  }
  // Exactly these bytes arrive next within the timeout; taken from the buffer.
  ::testing::AssertionResult Expect(const std::string& expected, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    char chunk[4096];
    while (buffer.size() < expected.size() && Clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) != 1) continue;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (buffer.compare(0, expected.size(), expected) != 0)
      return ::testing::AssertionFailure() << "expected " << Printable(expected) << ", received " << Printable(buffer);
    buffer.erase(0, expected.size());
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Send(const std::string& text) {
    if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
      return ::testing::AssertionFailure() << "send of " << Printable(text) << " failed";
    return ::testing::AssertionSuccess();
  }
};

// The peers are on another host: admitted by --allow-remote.
class DeadPeer : public ServerTest {
 protected:
  std::vector<std::string> ServerArguments() const override {
    return {"--allow-remote", std::string(PeerNamespace::kPeerAddress) + "/32"};
  }
};

// Two clients in the peer namespace, then a live one on the loopback. The
// link to the peers goes down without a word. The current one has a reply on
// its way to it (found by the readings of its TCP figures: nothing
// acknowledged for 60 s while retransmissions go unanswered, twice in a row),
// the other has nothing to receive (found by keepalive). Both are dropped
// through the usual error path within about 90 s (bounded at 120 s here), and
// the live client, idle all that time, becomes current and is served.
TEST_F(DeadPeer, VanishedClientsAreDroppedWithin90SecondsAndTheLiveOneBecomesCurrent) {
  PeerNamespace peers;
  if (!peers.Ready()) GTEST_SKIP() << "no second network namespace behind a veth pair: " << peers.Problem();
  const std::string upThere = std::string("Connection to client with IP ") + PeerNamespace::kPeerAddress + " is up";

  RawClient current, idle;
  ASSERT_GE(current.fd = peers.Connect(), 0) << "cannot reach the server from the peer namespace";
  ASSERT_TRUE(current.Expect(kGreeting));
  ASSERT_TRUE(current.Send("create TButton {Caption=Go,Left=10,Top=10}"));
  ASSERT_TRUE(current.Expect("Button1\r\n"));
  ASSERT_GE(idle.fd = peers.Connect(), 0);
  ASSERT_TRUE(current.Expect(kGreeting));
  Peer live;
  ASSERT_TRUE(live.Connect());
  ASSERT_TRUE(current.Expect(kGreeting));
  ASSERT_TRUE(Server().WaitForMessageCount(upThere, 2));

  ASSERT_TRUE(peers.CutLink());
  const auto cutAt = Clock::now();
  ASSERT_TRUE(live.SendAll("get Button1 Caption"));  // the reply goes to the vanished current client
  const auto liveIdleSince = Clock::now();

  LogTail tail(Server().LogPath());
  std::vector<Clock::duration> dropped;
  std::vector<std::string> errors;
  auto note = [&](std::string_view m) {
    if (m == kDown) dropped.push_back(Clock::now() - cutAt);
    else if (m.rfind("Server: ", 0) == 0) errors.emplace_back(m);
  };
  EXPECT_TRUE(PollUntil([&] { tail.Poll(note); }, [&] { return dropped.size() >= 2; }, 120s))
      << dropped.size() << " of 2 vanished clients dropped within 120 s";
  ASSERT_EQ(dropped.size(), 2u);
  // Each drop came through the error path: the failed read or write is logged.
  EXPECT_GE(errors.size(), 2u);
  for (const auto& e : errors) {
    const bool ioError = e.rfind("Server: Get error [", 0) == 0 || e.rfind("Server: Send error [", 0) == 0 ||
                         e.rfind("Server: Shutdown error [", 0) == 0;
    EXPECT_TRUE(ioError) << "unexpected endpoint error: " << Printable(e);
  }

  // An idle live client is never dropped: this one has been idle for over a
  // minute by now, and it is the current client.
  while (Clock::now() - liveIdleSince < 65s) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(live.SendAll("get Button1 Caption"));
  EXPECT_TRUE(ExpectNext(live, "Caption=Go\r\n"));
  live.ReadSome(200ms);
  EXPECT_EQ(live.Buffer(), "") << "the live client received more";
  EXPECT_TRUE(Server().IsRunning());

  std::cout << "[figures] vanished clients dropped after " << Ms(dropped[0]) << " ms and " << Ms(dropped[1])
            << " ms (link down to \"" << kDown << "\"); errors logged:";
  for (const auto& e : errors) std::cout << " " << Printable(e) << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace e2e
