// The quit instruction, and the texts that look like it but are not.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"

namespace e2e {
namespace {

// Answer to an instruction of three words whose first word is no command; the last look-alike and
// the closing probe of NotQuit both expect it.
const std::string kUnsupported = "Unsupported command\r\n";

// The last count messages, or all of them when there are fewer, so a short log fails the
// comparison instead of reaching before begin().
std::vector<std::string> Tail(const std::vector<std::string>& messages, std::size_t count) {
  if (messages.size() < count) return messages;
  return {messages.end() - static_cast<std::ptrdiff_t>(count), messages.end()};
}

class Quit : public ServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Quit, AnswersTellsTheClientClosesAndExitsZero) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(GetParam()));

  // The order counts: first the reply line, then the bare word exit without a line end, then the
  // close.
  EXPECT_TRUE(client.ExpectBytes("Tobrel Exiting\r\n"));
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_TRUE(client.ExpectClosed());

  // Waiting for the exit comes before the log is read, so the last messages are there to compare.
  // The assertion also guards the dereferences of status below.
  auto status = Server().WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;

  // A forced disconnect raises no disconnect event, so nothing follows
  // "Server deactivated", and nothing is written to a closed log.
  EXPECT_EQ(Tail(Server().Messages(), 2), (std::vector<std::string>{"Received: quit", "Server deactivated"}))
      << Printable(Server().LogText());
  EXPECT_EQ(Server().StdoutText(), "");
}

// The fourth text gets its length, 9, because a string built from the bare literal would stop at
// the NUL. All four must log plain "Received: quit", so the tail is cut before logging.
INSTANTIATE_TEST_SUITE_P(TrailingWhiteSpaceIsTrimmed, Quit,
                         ::testing::Values("quit", "quit\r\n", "quit\n", std::string("quit \t\r\n\0", 9)));

// The logged list must not be empty, since the test waits for its last element.
struct LookAlike {
  std::string sent;
  std::vector<std::string> logged;  // the messages it leads to, in order
  std::string reply;                // empty: no reply
};

void PrintTo(const LookAlike& c, std::ostream* out) { *out << Printable(c.sent); }

class NotQuit : public ServerTest, public ::testing::WithParamInterface<LookAlike> {};

TEST_P(NotQuit, GoesToTheInterpreterAndTheServerKeepsRunning) {
  const LookAlike& c = GetParam();
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(c.sent));

  // Once the last expected message is logged, the ones before it are there too, and the tail can
  // be compared without racing the server.
  ASSERT_TRUE(Server().WaitForMessage(c.logged.back()));
  EXPECT_EQ(Tail(Server().Messages(), c.logged.size()), c.logged) << Printable(Server().LogText());
  if (c.reply.empty()) {
    EXPECT_TRUE(client.ExpectSilence());
  } else {
    EXPECT_TRUE(client.ExpectBytes(c.reply));
  }

  // A running process is not enough: the three-word probe must also be answered on the same
  // connection.
  EXPECT_TRUE(Server().IsRunning());
  ASSERT_TRUE(client.Send("Foo a b"));
  EXPECT_TRUE(client.ExpectBytes(kUnsupported));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, NotQuit,
    ::testing::Values(LookAlike{"QUIT", {"Received: QUIT", "Wrong instruction format: QUIT"}, ""},
                      LookAlike{"Quit", {"Received: Quit", "Wrong instruction format: Quit"}, ""},
                      LookAlike{" quit", {"Received:  quit", "Wrong instruction format: ,quit"}, ""},
                      LookAlike{"\tquit", {"Received: \tquit", "Wrong instruction format: \"\tquit\""}, ""},
                      LookAlike{"quit now", {"Received: quit now", "Wrong instruction format: quit,now"}, ""},
                      LookAlike{"quit now please", {"Received: quit now please", "command: quit"}, kUnsupported}));

}  // namespace
}  // namespace e2e
