// How tobrel-cli ends when things go wrong: the message on standard error and
// the exit status for a missing server, a server that goes away, a reply
// that does not come, a wrong command line and a script it cannot send.

#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"
#include "support/CliProcess.h"

namespace cli_e2e {
namespace {

using e2e::Printable;

// Runs the tobrel-cli program in situations that must fail, plus its help, and checks exit status,
// standard output and standard error. Most tests use RunCli, which gives the finished result;
// CliProcess is used where something has to happen while the client runs. Fixtures based on
// ServerTest supply a server whose log shows whether a connection or an instruction arrived, while
// the plain tests start none. The statuses met here are 2 for a wrong option, 3 for no connection,
// 4 for a lost one, 5 for a missing reply and 6 for input that cannot be sent or opened.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(NoServer, CannotConnectIsStatus3) {
  const CliResult r = RunCli({}, "create TButton x\n");
  EXPECT_EQ(r.exitCode, 3) << r;
  // This relies on nothing listening on port 1500 of the loopback, so a server left running there
  // makes the test fail.
  EXPECT_TRUE(Contains(r.err, "tobrel-cli: cannot connect to 127.0.0.1:1500: Connection refused")) << r;
  EXPECT_EQ(r.out, "") << r;
}

TEST(NoServer, UnknownHostIsStatus3) {
  // The top-level name "invalid" is reserved and never resolves, so the lookup fails on any
  // network.
  const CliResult r = RunCli({"--host", "no-such-host.invalid"}, "");
  EXPECT_EQ(r.exitCode, 3) << r;
  EXPECT_TRUE(Contains(r.err, "cannot find host no-such-host.invalid")) << r;
}

// Mistakes that are found before the server is asked anything.
struct EarlyCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // differ between cases.
  const char* label;
  std::vector<std::string> args;
  int exitCode;
  std::string errPart;
};

// A server runs although the client should never reach it: only then does the missing line in its
// log show that no connection was made.
class EarlyFailure : public e2e::ServerTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyFailure, EndsWithoutConnecting) {
  const CliResult r = RunCli(GetParam().args, "create TButton x\n");
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r;
  EXPECT_TRUE(Contains(r.err, GetParam().errPart)) << r;
  EXPECT_EQ(e2e::CountOf(Server().Messages(), "Connection to client with IP 127.0.0.1 is up"), 0u)
      << Printable(Server().LogText());
}

// The first text spans a line break, so it also fixes that the hint follows the message directly.
// The second case shows that the script is opened before the client connects.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyFailure,
    ::testing::Values(EarlyCase{"UnknownOption", {"--colour"}, 2, "unknown option '--colour'\nTry 'tobrel-cli --help'."},
                      EarlyCase{"MissingScript", {"-f", "/nonexistent/script.txt"}, 6,
                                "cannot open script /nonexistent/script.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Help, PrintsUsageAndSucceeds) {
  const CliResult r = RunCli({"--help"});
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_TRUE(Contains(r.out, "Usage: tobrel-cli [OPTION]...")) << r;
  EXPECT_TRUE(Contains(r.out, "Exit status:")) << r;
}

class Failure : public e2e::ServerTest {};

TEST_F(Failure, OverlongInstructionIsNotSent) {
  // The prefix has 18 characters, so the line is 262162 bytes long, 18 over the limit. The
  // instruction before it is sent and answered; the one after it must not be, since the run ends
  // at the refused line.
  const std::string longLine = "set Form1 Caption=" + std::string(262144, 'x');
  const CliResult r = RunCli({}, "create TButton {Left=1}\n" + longLine + "\ncreate TButton {Left=2}\n");
  EXPECT_EQ(r.exitCode, 6) << r;
  EXPECT_EQ(r.out, "Button1\n") << r;
  EXPECT_TRUE(Contains(r.err, "the server reads at most 262144 bytes as one instruction")) << r;
  EXPECT_EQ(e2e::CountOf(Server().Messages(), "Received: create TButton {Left=2}"), 0u);
}

TEST_F(Failure, InstructionsAfterQuitAreStatus4) {
  // The quit itself succeeds and its output is kept. The status is 4 because an instruction is
  // left over that can no longer be sent.
  const CliResult r = RunCli({}, "quit\ncreate TButton x\n");
  EXPECT_EQ(r.exitCode, 4) << r;
  EXPECT_EQ(r.out, "Tobrel Exiting\n** exit\n") << r;
  EXPECT_TRUE(Contains(r.err, "the server closed the connection (it said exit) before sending \"create TButton x\""))
      << r;
}

// The server goes away while the client waits for notifications.
struct GoneCase {
  const char* label;
  // A server whose window is closed still says exit, which the client prints as "** exit". A
  // killed one cannot, so its case expects neither that line nor that wording.
  bool closeWindow;  // otherwise the server is killed
  std::string out;
  std::string errPart;
};

class ServerGoesAway : public e2e::ServerTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(ServerGoesAway, WhileWaitingForEventsIsStatus4) {
  CliProcess cli({"--events", "1"}, "create TButton {Left=1}\n");
  // The reply shows that the client is connected and its only instruction is answered. As nobody
  // clicks, --events 1 then keeps it waiting while the server is taken away.
  ASSERT_TRUE(cli.WaitForOutput("Button1\n"));
  if (GetParam().closeWindow) {
    auto window = e2e::FindWindow("^Form1$");
    ASSERT_TRUE(window);
    ASSERT_TRUE(e2e::RequestClose(*window));
  } else {
    ::kill(Server().Pid(), SIGKILL);
  }
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 4) << r;
  EXPECT_EQ(r.out, GetParam().out) << r;
  EXPECT_TRUE(Contains(r.err, GetParam().errPart)) << r;
  EXPECT_TRUE(Contains(r.err, "while waiting for click notifications (0 of 1 click notifications arrived)")) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerGoesAway,
    ::testing::Values(GoneCase{"WindowClosed", true, "Button1\n** exit\n", "the server closed the connection (it said exit)"},
                      GoneCase{"ServerKilled", false, "Button1\n", "the connection to the server was closed"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Failure, ReplyGoingToTheFirstClientTimesOutWithStatus5) {
  // This client has to connect before RunCli starts, because the server sends replies to its first
  // client. The second one then gets neither greeting nor reply, and the message names that as the
  // likely cause.
  e2e::Client first;
  ASSERT_TRUE(ConnectFirst(first));
  const CliResult r = RunCli({"--timeout", "500"}, "create TButton {Left=1}\nget Button1 Left\n");
  EXPECT_EQ(r.exitCode, 5) << r;
  EXPECT_EQ(r.out, "") << r;
  EXPECT_TRUE(Contains(r.err, "no reply within 500 ms to \"create TButton {Left=1}\"")) << r;
  EXPECT_TRUE(Contains(r.err, "no greeting came either: another client is probably connected")) << r;
  // The greeting of the second connection went to the first client too.
  EXPECT_TRUE(e2e::ReceivesExactly(first, "Tobrel Ready\r\nButton1\r\n"));
  // The run must stop at the first missing reply, so the second instruction is never sent.
  EXPECT_EQ(e2e::CountOf(Server().Messages(), "Received: get Button1 Left"), 0u) << "the script went on";
}

}  // namespace
}  // namespace cli_e2e
