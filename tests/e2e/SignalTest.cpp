// Termination signals close the main window as its close button does: the
// current client gets "exit", the log ends with "Server deactivated", and the
// server exits with status 0. A second signal ends it at once; signals
// ignored by whoever started the server stay ignored.

#include <signal.h>
#include <string.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Fifo.h"
#include "harness/Printable.h"
#include "harness/PreludedServer.h"
#include "harness/ScratchDir.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

::testing::AssertionResult ExitedWithZero(ServerProcess& server) {
  auto status = server.WaitForExit();
  if (!status) return ::testing::AssertionFailure() << "the server still runs";
  if (!status->exited || status->code != 0) return ::testing::AssertionFailure() << *status;
  return ::testing::AssertionSuccess();
}

class ClosingSignal : public ServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClosingSignal, ClosesTheWindowTellsTheClientAndExitsZero) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send("create TButton {Caption=Go}"));
  ASSERT_TRUE(client.ExpectBytes("Button1\r\n"));

  ASSERT_EQ(::kill(Server().Pid(), GetParam()), 0);
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_TRUE(client.ExpectClosed());
  EXPECT_TRUE(ExitedWithZero(Server()));
  const auto messages = Server().Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Server deactivated") << Printable(Server().LogText());
  EXPECT_EQ(Server().StdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ClosingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

using SignalWithErrorBox = ServerTest;

// The box goes with the program; the error that came while it was open is still told.
TEST_F(SignalWithErrorBox, ClosesAsUsual) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(client.Send("set Form1 Left=abc"));
    ASSERT_TRUE(client.ExpectBytes("OK\r\n"));
  }
  ASSERT_TRUE(FindWindow("^tobrel$"));

  ASSERT_EQ(::kill(Server().Pid(), SIGTERM), 0);
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_TRUE(ExitedWithZero(Server()));
  EXPECT_EQ(Server().Messages().back(), "Server deactivated");
  EXPECT_EQ(Server().StderrText(),
            "tobrel: \"abc\" is an invalid integer.\ntobrel: 1 more error while the error box was open\n");
}

// The close handler raises when the log was never opened ("File not open");
// the close that a signal started ends the server all the same.
TEST(SignalClose, EndsWithZeroEvenWhenTheCloseHandlerFails) {
  ScratchDir dir;
  fs::create_directory(dir.Path() / "tobrel.log");  // opening the log fails: "Access denied"
  ServerProcess server(dir.Path());
  ASSERT_TRUE(server.WaitForLog([&](const auto&) { return server.StderrText().find("Access denied.") != std::string::npos; },
                                "the report of the log that cannot be opened", 10s))
      << Printable(server.StderrText());
  ASSERT_TRUE(AnswerErrorBox("Return"));
  ASSERT_TRUE(NoWindowWithin("^tobrel$"));

  ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
  EXPECT_TRUE(ExitedWithZero(server));
  EXPECT_NE(server.StderrText().find("tobrel: File not open.\n"), std::string::npos) << Printable(server.StderrText());
  DescribeOnFailure(server);
}

// The close hangs in writing "Server deactivated" to a log that is a FIFO
// whose reader has stopped reading; a second signal ends the server at once.
TEST(SignalClose, SecondSignalEndsTheServerAtOnce) {
  ScratchDir dir;
  Fifo log(dir.Path() / "tobrel.log");
  ASSERT_TRUE(log.OpenReader());
  ServerProcess server(dir.Path());
  ASSERT_TRUE(log.ReadUntil(" -> Server listening\r\n", 10s)) << Printable(log.Received());
  Client client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.ExpectBytes(kGreeting));
  ASSERT_TRUE(log.ReadUntil(" is up\r\n")) << Printable(log.Received());
  ASSERT_GT(log.Fill(), 0u);

  ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_FALSE(server.WaitForExit(500ms)) << "the close did not wait for the log";
  ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
  auto status = server.WaitForExit();
  ASSERT_TRUE(status) << "the second signal did not end the server";
  EXPECT_FALSE(status->exited) << *status;
  EXPECT_EQ(status->signal, SIGTERM);
  DescribeOnFailure(server);
}

// nohup ignores SIGHUP, a shell ignores SIGINT for its background jobs.
TEST(SignalClose, SignalsIgnoredAtTheStartStayIgnored) {
  PreludedServer server("trap '' HUP INT");
  ASSERT_TRUE(server->WaitUntilListening());
  Client client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.ExpectBytes(kGreeting));

  ASSERT_EQ(::kill(server->Pid(), SIGHUP), 0);
  ASSERT_EQ(::kill(server->Pid(), SIGINT), 0);
  ASSERT_TRUE(client.Send("get Form1 Name"));
  EXPECT_TRUE(client.ExpectBytes("Name=Form1\r\n"));
  EXPECT_TRUE(client.ExpectSilence());
  EXPECT_TRUE(server->IsRunning());

  ASSERT_EQ(::kill(server->Pid(), SIGTERM), 0);
  EXPECT_TRUE(client.ExpectBytes("exit"));
  EXPECT_TRUE(ExitedWithZero(*server));
  DescribeOnFailure(*server);
}

}  // namespace
}  // namespace e2e
