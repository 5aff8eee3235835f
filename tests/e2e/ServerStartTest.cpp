// Start-up of the real server: the log it creates, where its window stands,
// a second start in the same directory and a port that is already taken.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

#include "harness/LogLines.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using ServerStart = ServerTest;

// Runs without a client, so the start alone has written the log.
TEST_F(ServerStart, LogHoldsOneStampedLineServerListening) {
  const std::string log = Server().LogText();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n") << Printable(log);
  // The first LF must directly follow the first CR: in "ab\r\n" the LF is at 3 and the pair at 2.
  // Without a pair, npos + 1 wraps to 0 and the check fails.
  EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1) << "a line ends in a bare LF: " << Printable(log);

  const auto lines = SplitLogLines(log);
  ASSERT_EQ(lines.size(), 1u) << Printable(log);
  auto line = SplitStamp(lines[0]);
  ASSERT_TRUE(line) << "not a C-locale time stamp: " << Printable(lines[0]);
  EXPECT_EQ(line->message, "Server listening");

  // The stamp is local time, taken moments ago.
  std::tm stamp = line->time;
  // mktime reads its argument as local time and may normalise it, hence the copy in stamp. A stamp
  // in another time zone would be off by far more than the 120 seconds allowed.
  const double age = std::difftime(std::time(nullptr), std::mktime(&stamp));
  EXPECT_LT(std::abs(age), 120.0) << "stamp " << line->stamp << " is not the local time of the start";
}

TEST_F(ServerStart, EveryLineOfASessionIsStamped) {
  {
    // The block ends the client's life before the wait below, which needs the message that the
    // connection is down.
    Client client;
    ASSERT_TRUE(ConnectFirst(client));
    ASSERT_TRUE(client.Send("Foo a b"));
    ASSERT_TRUE(client.ExpectBytes("Unsupported command\r\n"));
  }
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  const auto lines = SplitLogLines(Server().LogText());
  // A lower bound, so that the loop below cannot pass on a nearly empty log.
  EXPECT_GE(lines.size(), 7u);
  for (const auto& line : lines) EXPECT_TRUE(SplitStamp(line)) << Printable(line);
}

// The numbers are written out here, so a wrong change to the harness's constants for the form
// cannot hide a moved window.
TEST_F(ServerStart, WindowStandsAtItsStoredPlaceAndSize) {
  auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window) << "no window named Form1";
  auto geometry = GetWindowGeometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, 682);
  EXPECT_EQ(geometry->y, 115);
  EXPECT_EQ(geometry->width, 320);
  EXPECT_EQ(geometry->height, 240);
}

// Uses plain TEST because it starts its own two servers, one after the other, instead of the
// fixture's.
TEST(ServerRestart, SecondStartInTheSameDirectoryTruncatesTheLog) {
  ServerProcess first;
  ASSERT_TRUE(first.WaitUntilListening());
  {
    Client client;
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(client.ExpectBytes("Tobrel Ready\r\n"));
    ASSERT_TRUE(client.Send("Foo a b"));
    ASSERT_TRUE(client.ExpectBytes("Unsupported command\r\n"));
    ASSERT_TRUE(client.Send("quit"));
    ASSERT_TRUE(client.ExpectBytes("Tobrel Exiting\r\nexit"));
  }
  // The first server must be gone before the second starts, as both want the same port and the
  // same log.
  ASSERT_TRUE(first.WaitForExit());
  // Proves the old log held more than the start message; otherwise the single message found below
  // would say nothing about truncation.
  ASSERT_GT(first.Messages().size(), 3u) << Printable(first.LogText());

  ServerProcess second(first.WorkDir());
  ASSERT_TRUE(second.WaitUntilListening());
  EXPECT_EQ(second.Messages(), std::vector<std::string>{"Server listening"}) << Printable(second.LogText());
  if (HasFailure()) second.Describe(std::cerr);
}

// A listening socket on 0.0.0.0:1500 held by the test itself; the server's
// address-reuse option does not let it bind a port that another socket listens on.
class PortBlocker {
 public:
  // A constructor cannot use ASSERT macros, which return from the function, so a failure is kept
  // as text for the test to check.
  PortBlocker() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Earlier tests leave connections in TIME_WAIT on port 1500.
    int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Client::kPort);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 5) != 0) {
      error_ = std::strerror(errno);
    }
  }
  // The port stays taken as long as the object lives.
  ~PortBlocker() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// The blocker is declared before the server, so it holds the port first and, destroyed last, keeps
// it until the server object is gone.
TEST(ServerRestart, TakenPortIsLoggedAndTheServerKeepsRunning) {
  PortBlocker blocker;
  ASSERT_EQ(blocker.Error(), "") << "the test could not take port 1500 itself";

  ServerProcess server;
  EXPECT_TRUE(server.WaitForMessage("Server: Error on bind [98]: Address already in use", 10s));
  // Gives a server that would end because of the failed bind time to do so before it is looked at.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(server.IsRunning()) << "the server ended after the failed bind";
  const auto messages = server.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Server listening"), 0) << Printable(server.LogText());
  if (HasFailure()) server.Describe(std::cerr);
}

}  // namespace
}  // namespace e2e
