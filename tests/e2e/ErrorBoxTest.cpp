// An error that escapes an instruction's handler shows the error box; OK goes
// on serving, Cancel ends the program at once. One box at a time: errors
// while it is open are counted and told on standard error when it closes.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ProcessMemory.h"
#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using ErrorBox = ServerTest;

// "abc" does not convert to an integer; the error leaves the handler after "OK".
const std::string kFailingSet = "set Form1 Left=abc";
const std::string kBoxLine = "tobrel: \"abc\" is an invalid integer.\n";

std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// Mapped windows named tobrel: the error boxes on the screen.
int ErrorBoxesShown() {
  CommandResult r = RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^tobrel$"}, 5s);
  std::istringstream ids(r.output);
  int n = 0;
  for (std::string id; ids >> id;) ++n;
  return n;
}

// Waits until standard error holds `piece` `count` times.
::testing::AssertionResult StderrShows(ServerProcess& server, const std::string& piece, std::size_t count = 1) {
  return server.WaitForLog([&](const auto&) { return Occurrences(server.StderrText(), piece) >= count; },
                           std::to_string(count) + " x " + Printable(piece) + " on standard error; it holds " +
                               Printable(server.StderrText()));
}

TEST_F(ErrorBox, OkKeepsTheServerServing) {
  ASSERT_FALSE(FindWindow("^tobrel$", 0ms)) << "a window named tobrel exists before any error";
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(kFailingSet));
  EXPECT_TRUE(client.ExpectBytes("OK\r\n"));
  ASSERT_TRUE(AnswerErrorBox("Return"));
  EXPECT_TRUE(NoWindowWithin("^tobrel$")) << "the error box stays open after OK";

  EXPECT_TRUE(client.ExpectSilence());
  ASSERT_TRUE(client.Send("Foo a b"));
  EXPECT_TRUE(client.ExpectBytes("Unsupported command\r\n"));
  EXPECT_TRUE(Server().IsRunning());
}

TEST_F(ErrorBox, NetworkEventsGoOnWhileTheBoxIsOpen) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(kFailingSet));
  ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  ASSERT_TRUE(FindWindow("^tobrel$"));

  ASSERT_TRUE(client.Send("Foo a b"));
  EXPECT_TRUE(client.ExpectBytes("Unsupported command\r\n"));
  EXPECT_TRUE(AnswerErrorBox("Return"));
}

TEST_F(ErrorBox, CancelEndsTheProgramWithoutClosingTheWindow) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(kFailingSet));
  ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  ASSERT_TRUE(AnswerErrorBox("Escape"));

  auto status = Server().WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after Cancel";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  EXPECT_TRUE(client.ExpectClosed()) << "no \"exit\" is sent on Cancel";
  auto messages = Server().Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Server deactivated"), 0) << Printable(Server().LogText());
}

// Errors that come while the box is open open no window and write nothing;
// closing the box tells how many there were.
class ErrorsWhileTheBoxIsOpen : public ServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ErrorsWhileTheBoxIsOpen, AreCountedInOneLineWhenTheBoxCloses) {
  const int more = GetParam();
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  for (int i = 0; i <= more; ++i) {
    ASSERT_TRUE(client.Send(kFailingSet));
    ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  }
  ASSERT_TRUE(FindWindow("^tobrel$"));
  ASSERT_TRUE(client.Send("get Form1 Left"));
  ASSERT_TRUE(client.ExpectBytes("Left=682\r\n"));
  EXPECT_EQ(ErrorBoxesShown(), 1);
  EXPECT_EQ(Server().StderrText(), kBoxLine);

  ASSERT_TRUE(AnswerErrorBox("Return"));
  ASSERT_TRUE(NoWindowWithin("^tobrel$"));
  const std::string count = more == 0 ? "" : more == 1 ? "tobrel: 1 more error while the error box was open\n"
                                                       : "tobrel: " + std::to_string(more) +
                                                             " more errors while the error box was open\n";
  // The line comes as the box closes; a request answered after it proves it had its chance.
  ASSERT_TRUE(client.Send("get Form1 Top"));
  ASSERT_TRUE(client.ExpectBytes("Top=115\r\n"));
  EXPECT_EQ(Server().StderrText(), kBoxLine + count);

  // The next error opens a box again.
  ASSERT_TRUE(client.Send(kFailingSet));
  ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  ASSERT_TRUE(FindWindow("^tobrel$"));
  EXPECT_TRUE(StderrShows(Server(), kBoxLine, 2));
  EXPECT_TRUE(AnswerErrorBox("Return"));
}

INSTANTIATE_TEST_SUITE_P(Counts, ErrorsWhileTheBoxIsOpen, ::testing::Values(0, 1, 2));

// A flood of errors: one box, memory flat, every instruction still answered.
TEST_F(ErrorBox, AFloodOfErrorsOpensOneBoxAndKeepsMemoryFlat) {
  constexpr int kErrors = 5000;
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(kFailingSet));
  ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  ASSERT_TRUE(FindWindow("^tobrel$"));
  const long before = static_cast<long>(ResidentBytes(Server().Pid()) / 1024);

  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < kErrors; ++i) {
    ASSERT_TRUE(client.Send(kFailingSet)) << "error " << i;
    ASSERT_TRUE(client.ExpectBytes("OK\r\n", 10s)) << "error " << i;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  const long after = static_cast<long>(ResidentBytes(Server().Pid()) / 1024);

  ASSERT_TRUE(client.Send("get Form1 Left"));
  EXPECT_TRUE(client.ExpectBytes("Left=682\r\n"));
  EXPECT_EQ(ErrorBoxesShown(), 1);
  EXPECT_EQ(Server().StderrText(), kBoxLine);
  ASSERT_TRUE(AnswerErrorBox("Return"));
  EXPECT_TRUE(StderrShows(Server(), "tobrel: " + std::to_string(kErrors - 1) + " more errors while the error box was open\n"));

  ASSERT_GT(before, 0);
  ASSERT_GT(after, 0);
  if (!kAddressSanitizer) {
    EXPECT_LT(after - before, 64 * 1024) << "KiB of growth over " << kErrors << " errors";
  }
  std::cout << "[figures] " << kErrors << " errors in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms; VmRSS " << before
            << " KiB after the first, " << after << " KiB after the last\n";
}

}  // namespace
}  // namespace e2e
