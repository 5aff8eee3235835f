// Who may connect: only a client on this machine whose socket belongs to the
// server's user. Another host, another local user, a client gone before its
// connection was accepted, and a connection beyond the 256th are refused
// before the greeting: closed at once, sent nothing, the current client left
// alone, one log line each, and the refusals within a second after a logged
// one counted in one line. --allow-remote and --allow-users admit what they
// name and nothing more.

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/PeerNamespace.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kUp = "Connection to client with IP 127.0.0.1 is up";
const std::string kRefusedPrefix = "Connection from IP ";
constexpr uid_t kNobody = 65534;

// What a refused client saw: 'c' the server closed without sending a byte,
// 'd' it sent something, 'o' the connection stayed open, 'f' no connection.
char Await(int fd) {
  if (fd < 0) return 'f';
  char byte;
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    ::close(fd);
    return n > 0 ? 'd' : 'c';
  }
  ::close(fd);
  return 'o';
}

int ConnectLoopback() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(Client::kPort);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A way to knock: makes `attempts` connections one after the other and
// returns what each saw, or sets `skip` to why it cannot run here.
struct Way {
  const char* name;
  std::function<std::string(ServerProcess& server, int attempts, std::string& skip)> knock;
  std::string line;  // the refusal's log line
};

std::string FromAnotherHost(ServerProcess&, int attempts, std::string& skip) {
  PeerNamespace peers;
  if (!peers.Ready()) {
    skip = "no second network namespace behind a veth pair: " + peers.Problem();
    return "";
  }
  std::string seen;
  for (int i = 0; i < attempts; ++i) seen += Await(peers.Connect());
  return seen;
}

// The connections are made by a child process running as uid 65534 (no
// groups), which reports what each saw through a pipe.
std::string AsAnotherUser(ServerProcess&, int attempts, std::string& skip) {
  if (::geteuid() != 0) {
    skip = "taking another uid needs root";
    return "";
  }
  int report[2];
  if (::pipe(report) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(3);
    for (int i = 0; i < attempts; ++i) {
      const char seen = Await(ConnectLoopback());
      if (::write(report[1], &seen, 1) != 1) ::_exit(4);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  std::string seen;
  char chunk[256];
  ssize_t n;
  while ((n = ::read(report[0], chunk, sizeof chunk)) > 0) seen.append(chunk, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) skip = "cannot take uid 65534 here";
  return seen;
}

// The server is stopped while the client connects (the system completes the
// handshake on its own) and closes again, so that the socket is gone when
// the server accepts the connection.
std::string GoneBeforeTheAccept(ServerProcess& server, int attempts, std::string&) {
  std::string seen;
  ::kill(server.Pid(), SIGSTOP);
  for (int i = 0; i < attempts; ++i) {
    const int fd = ConnectLoopback();
    seen += fd < 0 ? 'f' : 'c';
    if (fd >= 0) ::close(fd);
  }
  ::kill(server.Pid(), SIGCONT);
  return seen;
}

const Way kWays[] = {
    {"AnotherHost", FromAnotherHost,
     kRefusedPrefix + PeerNamespace::kPeerAddress + " refused: not this machine"},
    {"AnotherUser", AsAnotherUser, kRefusedPrefix + "127.0.0.1 refused: another user (uid 65534)"},
    {"PeerGone", GoneBeforeTheAccept, kRefusedPrefix + "127.0.0.1 refused: peer gone"},
};

class Refused : public ServerTest, public ::testing::WithParamInterface<Way> {};

// A refusal reaches no one: the refused client sees the end of the stream
// with nothing before it; the current client gets no greeting, and its
// instruction's reply still comes to it; one line in the log, and no
// connection came up or went down.
TEST_P(Refused, ClosedAtOnceSendingNothingAndTheCurrentClientIsUndisturbed) {
  const Way& way = GetParam();
  Client current;
  ASSERT_TRUE(ConnectFirst(current));
  std::string skip;
  const std::string seen = way.knock(Server(), 1, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ(seen, "c") << "c: closed with nothing sent, d: sent data, o: left open, f: no connection";
  ASSERT_TRUE(Server().WaitForMessage(way.line));
  EXPECT_TRUE(current.ExpectSilence()) << "the refused connection was greeted through the current client";
  ASSERT_TRUE(current.Send("get Form1 Name"));
  EXPECT_TRUE(current.ExpectBytes("Name=Form1\r\n"));
  EXPECT_TRUE(current.ExpectSilence());
  const auto messages = Server().Messages();
  auto count = [&](auto match) { return std::count_if(messages.begin(), messages.end(), match); };
  EXPECT_EQ(count([&](const std::string& m) { return m == way.line; }), 1);
  EXPECT_EQ(count([](const std::string& m) { return m.rfind("Connection to client with IP ", 0) == 0; }), 1);
  EXPECT_EQ(count([](const std::string& m) { return m == "Connection to client is down"; }), 0);
  EXPECT_EQ(count([](const std::string& m) { return m.rfind("Received: ", 0) == 0; }), 1);
  EXPECT_EQ(count([](const std::string& m) { return m.rfind("Server: ", 0) == 0; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Peers, Refused, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal lines of the log: the first, then the count lines.
struct RefusalLines {
  int lines = 0;
  int refusals = 0;
  std::vector<std::string> malformed;
};
RefusalLines ReadRefusals(const std::vector<std::string>& messages, const std::string& line) {
  RefusalLines found;
  for (const std::string& m : messages) {
    if (m.rfind(kRefusedPrefix, 0) != 0) continue;
    ++found.lines;
    int more = 0;
    char end = 0;
    if (m == line && found.lines == 1) {
      ++found.refusals;
    } else if (m.rfind(line + " (", 0) == 0 &&
               std::sscanf(m.c_str() + line.size(), " (%d more in the last second%c", &more, &end) == 2 &&
               end == ')' && more > 0 && m.back() == ')') {
      found.refusals += more;
    } else {
      found.malformed.push_back(m);
    }
  }
  return found;
}

class CountedRefusals : public ServerTest, public ::testing::WithParamInterface<Way> {};

// 40 refusals as fast as they come: the first is logged at once, the others
// in count lines, one a second at most, which together name all 40; the
// count of the burst's last second is logged without another connection.
TEST_P(CountedRefusals, AreLoggedOnceASecondAndNoneIsLost) {
  constexpr int kAttempts = 40;
  const Way& way = GetParam();
  std::string skip;
  const auto start = Clock::now();
  const std::string seen = way.knock(Server(), kAttempts, skip);
  const auto elapsed = Clock::now() - start;
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ(seen, std::string(kAttempts, 'c'));
  RefusalLines found;
  EXPECT_TRUE(Server().WaitForLog(
      [&](const std::vector<std::string>& messages) {
        found = ReadRefusals(messages, way.line);
        return found.refusals >= kAttempts || !found.malformed.empty();
      },
      "all refusals counted", 10s))
      << found.refusals << " of " << kAttempts << " refusals logged";
  EXPECT_EQ(found.refusals, kAttempts);
  EXPECT_TRUE(found.malformed.empty()) << Printable(found.malformed.front());
  // One line at once, then one a second at most, the last after the burst.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  EXPECT_LE(found.lines, 2 + seconds) << "a line per attempt?";
  EXPECT_GE(found.lines, 2);
  std::cout << "[figures] " << way.name << ": " << kAttempts << " refusals in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms, " << found.lines
            << " log lines\n";
}

INSTANTIATE_TEST_SUITE_P(Peers, CountedRefusals, ::testing::ValuesIn(kWays, kWays + 2),
                         [](const auto& info) { return std::string(info.param.name); });

// A server started with options, and a way to knock that they admit or not.
struct Allowance {
  const char* name;
  std::vector<std::string> arguments;
  const Way& way;
  bool admitted;
  std::string upLine;  // when admitted
};

const Allowance kAllowances[] = {
    {"RemoteInTheNetwork", {"--allow-remote", "10.201.0.0/24"}, kWays[0], true,
     std::string("Connection to client with IP ") + PeerNamespace::kPeerAddress + " is up"},
    {"RemoteAmongSeveralNetworks", {"--allow-remote", "192.168.77.0/24", "--allow-remote", "10.201.0.2"}, kWays[0],
     true, std::string("Connection to client with IP ") + PeerNamespace::kPeerAddress + " is up"},
    {"RemoteOutsideTheNetwork", {"--allow-remote", "10.202.0.0/16"}, kWays[0], false, ""},
    {"RemoteWithOnlyUsersAllowed", {"--allow-users"}, kWays[0], false, ""},
    {"AnotherUserAllowed", {"--allow-users"}, kWays[1], true, kUp},
    {"AnotherUserWithOnlyRemoteAllowed", {"--allow-remote", "0.0.0.0/0"}, kWays[1], false, ""},
};

class Allowed : public ServerTest, public ::testing::WithParamInterface<Allowance> {
 protected:
  std::vector<std::string> ServerArguments() const override { return GetParam().arguments; }
};

// An admitted client is greeted (it is the only one, so the current one) and
// logged as up; one not admitted is refused as without the options.
TEST_P(Allowed, TheOptionsAdmitWhatTheyNameAndNothingMore) {
  const Allowance& allowance = GetParam();
  std::string skip;
  const std::string seen = allowance.way.knock(Server(), 1, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  if (allowance.admitted) {
    EXPECT_EQ(seen, "d") << "c: closed with nothing sent, d: sent data, o: left open, f: no connection";
    EXPECT_TRUE(Server().WaitForMessage(allowance.upLine));
    EXPECT_TRUE(Server().WaitForMessage("Connection to client is down"));
  } else {
    EXPECT_EQ(seen, "c");
    EXPECT_TRUE(Server().WaitForMessage(allowance.way.line));
  }
  const auto messages = Server().Messages();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.rfind("Connection from IP ", 0) == 0; }),
            allowance.admitted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Options, Allowed, ::testing::ValuesIn(kAllowances),
                         [](const auto& info) { return std::string(info.param.name); });

using ManyConnections = ServerTest;

// 256 connections at once are served; the 257th is refused like a stranger
// and leaves the others alone; one that leaves makes room for the next.
TEST_F(ManyConnections, TheConnectionBeyond256IsRefused) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < 1024) GTEST_SKIP() << "fewer than 1,024 descriptors allowed";
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  Client current;
  ASSERT_TRUE(ConnectFirst(current));
  std::vector<int> others;
  struct CloseAll {
    std::vector<int>& fds;
    ~CloseAll() {
      for (int fd : fds) ::close(fd);
    }
  } closeAll{others};
  for (int i = 1; i < 256; ++i) {
    others.push_back(ConnectLoopback());
    ASSERT_GE(others.back(), 0) << "connection " << i + 1;
    ASSERT_TRUE(Server().WaitForMessageCount(kUp, i + 1)) << "connection " << i + 1;
  }
  std::string greetings;
  for (int i = 1; i < 256; ++i) greetings += kGreeting;
  ASSERT_TRUE(current.ExpectBytes(greetings, 10s));

  const std::string line = "Connection from IP 127.0.0.1 refused: too many connections (at most 256)";
  EXPECT_EQ(Await(ConnectLoopback()), 'c');
  ASSERT_TRUE(Server().WaitForMessage(line));
  EXPECT_TRUE(current.ExpectSilence());
  ASSERT_TRUE(current.Send("get Form1 Name"));
  EXPECT_TRUE(current.ExpectBytes("Name=Form1\r\n"));

  ::close(others.back());
  others.pop_back();
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  others.push_back(ConnectLoopback());
  EXPECT_TRUE(Server().WaitForMessageCount(kUp, 257));
  EXPECT_TRUE(current.ExpectBytes(kGreeting));
  EXPECT_TRUE(Server().IsRunning());
}

}  // namespace
}  // namespace e2e
