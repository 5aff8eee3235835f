// An error that escapes an instruction's handler shows the error box; OK goes
// on serving, Cancel ends the program at once.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using ErrorBox = ServerTest;

// "abc" does not convert to an integer; the error leaves the handler after "OK".
const std::string kFailingSet = "set Form1 Left=abc";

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

}  // namespace
}  // namespace e2e
