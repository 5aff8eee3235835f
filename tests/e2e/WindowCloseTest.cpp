// Closing the main window the way a window manager's close button does; while
// a JSON-lines connection watches the window for close, the close button is
// an event to it and the window stays.

#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using WindowClose = ServerTest;

// Waiting for the exit comes first, so the log is read when the server can add nothing more to it.
// The ASSERT checks return from this helper alone; the calling test goes on after them.
void ExpectCleanExit(ServerProcess& server) {
  auto status = server.WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after its window was closed";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  auto messages = server.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Server deactivated") << Printable(server.LogText());
  EXPECT_EQ(server.StdoutText(), "");
}

TEST_F(WindowClose, WithoutClientSendsNothingAndEnds) {
  auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window);
  ASSERT_TRUE(RequestClose(*window));
  ExpectCleanExit(Server());
  // Compares the whole log, where the helper looks at the last message alone, so an error or a
  // connection logged in between fails here.
  EXPECT_EQ(Server().Messages(), (std::vector<std::string>{"Server listening", "Server deactivated"}));
}

TEST_F(WindowClose, WithClientSendsExitWithoutLineEndThenCloses) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(Server().WaitForMessage("Connection to client with IP 127.0.0.1 is up"));
  auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window);
  ASSERT_TRUE(RequestClose(*window));

  // Takes just these four bytes. A line end sent after them would stay buffered and make
  // ExpectClosed fail.
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_TRUE(client.ExpectClosed());
  ExpectCleanExit(Server());
}

// Opts the client in (its greeting taken) and watches the window for close.
::testing::AssertionResult WatchesTheWindowsClose(Client& json) {
  if (auto sent = json.Send("tobrel protocol json\n" R"({"id":1,"op":"watch","name":"Form1","events":["close"]})" "\n");
      !sent)
    return sent;
  const std::string greeting = json.ReadLine(), reply = json.ReadLine();
  if (greeting.starts_with(R"({"protocol":"json",)") && reply == R"({"id":1,"ok":{}})" "\n")
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "opted in and watched: " << Printable(greeting + reply);
}

TEST_F(WindowClose, WatchedByAJsonConnectionIsAnEventToItUntilItGoes) {
  Client json;
  ASSERT_TRUE(ConnectFirst(json));
  ASSERT_TRUE(WatchesTheWindowsClose(json));
  Client text;
  ASSERT_TRUE(text.Connect());
  ASSERT_TRUE(text.ExpectBytes(kGreeting));
  auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window);

  ASSERT_TRUE(RequestClose(*window));
  EXPECT_TRUE(json.ExpectBytes(R"({"event":"close","name":"Form1"})" "\n"));
  EXPECT_TRUE(Server().WaitForMessage("Close request of Form1 sent to 1 JSON connection; the window stays open"));
  // The window stays and serves both.
  ASSERT_TRUE(json.Send(R"({"id":2,"op":"get","name":"Form1","props":["Caption","Visible"]})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":2,"ok":{"Caption":"Form1","Visible":true}})" "\n"));
  ASSERT_TRUE(text.Send("get Form1 Caption"));
  EXPECT_TRUE(text.ExpectBytes("Caption=Form1\r\n"));
  EXPECT_TRUE(FindWindow("^Form1$", 1s));
  EXPECT_TRUE(text.ExpectSilence()) << "the text client hears nothing of the close request";

  // Once the watching connection has gone, the close button closes.
  json.Close();
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  ASSERT_TRUE(RequestClose(*window));
  EXPECT_TRUE(text.ExpectBytes("exit"));
  EXPECT_TRUE(text.ExpectClosed());
  ExpectCleanExit(Server());
}

// A termination signal closes the window all the same: the watching
// connection hears exit, then the end.
TEST_F(WindowClose, WatchedByAJsonConnectionStillClosesOnASignal) {
  Client json;
  ASSERT_TRUE(ConnectFirst(json));
  ASSERT_TRUE(WatchesTheWindowsClose(json));
  ASSERT_EQ(::kill(Server().Pid(), SIGTERM), 0);
  EXPECT_TRUE(json.ExpectBytes(R"({"event":"exit","name":"Form1"})" "\n"));
  EXPECT_TRUE(json.ExpectClosed());
  ExpectCleanExit(Server());
}

}  // namespace
}  // namespace e2e
