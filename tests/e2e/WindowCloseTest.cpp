// Closing the main window the way a window manager's close button does.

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

}  // namespace
}  // namespace e2e
