// One client's connection: the greeting, how reads become instructions, and
// the end of the connection.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"

namespace e2e {
namespace {

using Connection = ServerTest;

const std::string kUnsupported = "Unsupported command\r\n";

// The log's messages from the first one equal to `first` on.
std::vector<std::string> From(const std::vector<std::string>& messages, const std::string& first) {
  // If no message equals `first`, the search ends at `end()` and the result is empty, so a caller
  // comparing it with an expected list fails on the comparison.
  auto at = std::find(messages.begin(), messages.end(), first);
  return {at, messages.end()};
}

TEST_F(Connection, GreetsTheClientAndLogsItsAddress) {
  Client client;
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(client.ExpectBytes(kGreeting));
  EXPECT_TRUE(client.ExpectSilence());
  EXPECT_TRUE(Server().WaitForMessage("Connection to client with IP 127.0.0.1 is up"));
}

TEST_F(Connection, ClosedConnectionIsLoggedAsAnEmptyInstructionThenDown) {
  {
    Client client;
    ASSERT_TRUE(ConnectFirst(client));
    // Leaving this scope destroys the client, and that is what ends the connection. The wait comes
    // first so that the "is up" line, where the comparison below starts, is already logged.
    ASSERT_TRUE(Server().WaitForMessage("Connection to client with IP 127.0.0.1 is up"));
  }
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  EXPECT_EQ(From(Server().Messages(), "Connection to client with IP 127.0.0.1 is up"),
            (std::vector<std::string>{"Connection to client with IP 127.0.0.1 is up", "Received: ",
                                      "Wrong instruction format: \"\"", "Connection to client is down"}));

  // The endpoint goes on listening.
  Client next;
  EXPECT_TRUE(ConnectFirst(next));
}

TEST_F(Connection, TrailingBlanksAndControlBytesAreRemoved) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  // The length is given because the text ends in a zero byte, at which a plain literal would stop:
  // 7 bytes of "Foo a b" and 7 to be removed make 14.
  ASSERT_TRUE(client.Send(std::string("Foo a b \t\r\n\x01\x1f\0", 14)));
  EXPECT_TRUE(client.ExpectBytes(kUnsupported));
  // This is the later of the two expected lines, so the log read next holds both.
  EXPECT_TRUE(Server().WaitForMessage("command: Foo"));
  auto messages = From(Server().Messages(), "Received: Foo a b");
  EXPECT_EQ(messages, (std::vector<std::string>{"Received: Foo a b", "command: Foo"}));
}

TEST_F(Connection, ReceivedBytesAreLoggedUnchanged) {
  // A hex escape takes in every hex digit after it, so the character following one must not be a
  // hex digit. Here it is a blank or an x.
  const std::string texts[] = {
      "Foo \xc3\xa9\xe2\x82\xac b",  // UTF-8
      "Foo \xff\xfe\x80 b",            // not UTF-8 at all
      "Foo \x7f\x01x b",                // control bytes inside stay
  };
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  for (const auto& text : texts) {
    ASSERT_TRUE(client.Send(text));
    // Waiting for the reply before the next send keeps two texts from being joined in one read.
    EXPECT_TRUE(client.ExpectBytes(kUnsupported)) << Printable(text);
    EXPECT_TRUE(Server().WaitForMessage("Received: " + text, 2s)) << Printable(text);
  }
}

TEST_F(Connection, LinesInOneWriteAreOneInstruction) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send("Foo a b\r\nFoo a b"));
  // Only blanks split the instruction. The line break stays inside the third of five words, which
  // is logged in quotes.
  EXPECT_TRUE(Server().WaitForMessage("Wrong instruction format: Foo,a,\"b\r\nFoo\",a,b"));
  EXPECT_TRUE(client.ExpectSilence());
  EXPECT_EQ(From(Server().Messages(), "Received: Foo a b\r\nFoo a b").size(), 2u) << Printable(Server().LogText());
}

TEST_F(Connection, InstructionLongerThanOneReadArrivesInPieces) {
  constexpr std::size_t kLongest = 262'144;
  const std::string text(kLongest + 1, 'x');
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send(text));

  std::vector<std::size_t> pieces;
  // Each call counts the whole log afresh. Without the clear, a repeated call would add the same
  // pieces again.
  auto piecesOfText = [&](const std::vector<std::string>& messages) {
    pieces.clear();
    std::size_t total = 0;
    for (const auto& m : messages) {
      if (m.rfind("Received: x", 0) != 0) continue;
      pieces.push_back(m.size() - std::string("Received: ").size());
      total += pieces.back();
    }
    // Reaching the total is enough to stop waiting. Repeated bytes would overshoot it and then
    // show up in the exact comparison below, not as a timeout.
    return total >= text.size();
  };
  ASSERT_TRUE(Server().WaitForLog(piecesOfText, "every byte of the long text received", 10s));
  // 262,145 bytes cannot fit in one read of at most 262,144. TCP may split them further, so only
  // the minimum is fixed.
  EXPECT_GE(pieces.size(), 2u);
  for (std::size_t size : pieces) EXPECT_LE(size, kLongest);
  std::size_t total = 0;
  for (std::size_t size : pieces) total += size;
  EXPECT_EQ(total, text.size()) << "bytes lost or repeated";

  // No piece is a well-formed instruction, so nothing is answered; the next
  // instruction is served as usual.
  ASSERT_TRUE(client.Send("Foo a b"));
  EXPECT_TRUE(client.ExpectBytes(kUnsupported, 5s));
}

}  // namespace
}  // namespace e2e
