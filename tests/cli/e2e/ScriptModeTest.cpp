// tobrel-cli running scripts against the real server: the replies in order,
// instructions that get no reply, notifications raised by an instruction or by
// a real click, and quit.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "support/CliProcess.h"

namespace cli_e2e {
namespace {

using e2e::Printable;

class Script : public e2e::ServerTest {};

// The comment line at the top of the script prints nothing, so its twelve instructions must give
// exactly twelve lines.
TEST_F(Script, PrintsEveryReplyOnALineInOrder) {
  TempFile script(
      "# a button, then every kind of reply\n"
      "create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}\n"
      "set Button1 Caption=Hi\n"
      "get Button1 Caption,Left\n"
      "set Button1 {Caption=Press me}\n"
      "get Button1 Caption,Width\n"
      "create TListBox {Left=20,Top=80}\n"
      "set ListBox2 Items.CommaText=\"red,green,blue\"\n"
      "get ListBox2 Items.CommaText\n"
      "destroy Button1 {}\n"
      "destroy Button1 {}\n"
      "Set Button1 Left=10\n"
      "create TPanel x\n");
  const CliResult r = RunCli({"-f", script.Path()});
  EXPECT_EQ(r.exitCode, 0) << r;
  // Replies print as the server words them. A property holding a space or comma comes back in
  // quotes, so Caption=Press me is quoted and Caption=Hi is not. The second destroy finds no
  // widget, and the capital in Set makes the command unknown. None of these refusals changes the
  // exit code.
  EXPECT_EQ(r.out,
            "Button1\n"
            "OK\n"
            "Caption=Hi,Left=20\n"
            "OK\n"
            "\"Caption=Press me\",Width=80\n"
            "ListBox2\n"
            "OK\n"
            "\"Items.CommaText=red,green,blue\"\n"
            "Widget destroyed\n"
            "Error: Widget name not found\n"
            "Unsupported command\n"
            "Unregistered component\n")
      << r;
  EXPECT_EQ(r.err, "") << r;
}

TEST_F(Script, ReadsStandardInputWhenNoFileIsGiven) {
  const CliResult r = RunCli({}, "create TButton {Left=1}\nget Form1 Caption\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\nCaption=Form1\n") << r;
}

TEST_F(Script, ReplyWithQuotedLineBreakIsPrintedWhole) {
  // The script's lines cannot hold a line break, so another client puts one
  // into a caption first.
  {
    // The block's end disconnects this client before tobrel-cli starts. While an earlier client
    // stays connected, a later one gets no replies.
    e2e::Client other;
    ASSERT_TRUE(ConnectFirst(other));
    ASSERT_TRUE(e2e::Exchange(other, "create TLabel {Left=10,Top=10}", "Label1\r\n"));
    ASSERT_TRUE(e2e::Exchange(other, "set Label1 Caption=one\r\ntwo", "OK\r\n"));
  }
  // Closing the socket is not enough: the server must have noticed it, or tobrel-cli could still
  // count as a second client.
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  const CliResult r = RunCli({}, "get Label1 Caption,Left\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  // The CR LF inside the quotes is kept as it is. Only the reply's own line end becomes a plain
  // newline.
  EXPECT_EQ(r.out, "\"Caption=one\r\ntwo\",Left=10\n") << r;
}

TEST_F(Script, NotificationRaisedByAnInstructionFollowsItsReply) {
  const CliResult r = RunCli({}, "create TCheckBox {Left=20,Top=20}\nset CheckBox1 Checked=1\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "CheckBox1\nOK\n** click CheckBox1\n") << r;
}

// Instructions that get no reply, or none this time: the client goes on after
// the quiet time, and the next instruction is still taken on its own.
struct SilentCase {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* label;
  std::string instruction;
};

class SilentInstruction : public Script, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentInstruction, ReturnsAfterTheQuietTime) {
  // The silent instruction runs twice, so two quiet times of 400 ms must pass before the create: 2
  // x 400 gives the lower bound of 800 ms below.
  const std::string script = GetParam().instruction + "\n" + GetParam().instruction + "\ncreate TButton {Left=1}\n";
  const CliResult r = RunCli({"--quiet-time", "400"}, script);
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\n") << r;
  EXPECT_GE(r.elapsed, 800ms) << r;
  EXPECT_LT(r.elapsed, 4000ms) << r;
  // Two entries in the log show that the server read the instructions apart and not as one joined
  // text.
  EXPECT_EQ(e2e::CountOf(Server().Messages(), "Received: " + GetParam().instruction), 2u)
      << Printable(Server().LogText());
}

// The near relatives of these do get replies: destroy with a trailing {} and a spaced caption
// inside braces, both used in the first test. Here the space in "a b" splits off a fourth token.
INSTANTIATE_TEST_SUITE_P(Cases, SilentInstruction,
                         ::testing::Values(SilentCase{"TwoTokens", "destroy Button9"},
                                           SilentCase{"FourTokens", "set Form1 Caption=a b"},
                                           SilentCase{"GetOfAnUnknownProperty", "get Form1 Foo"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Script, EventsWaitsForARealClick) {
  // The process is driven step by step because the click has to come while tobrel-cli is still
  // waiting for it.
  CliProcess cli({"--events", "1"}, "create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}\n");
  ASSERT_TRUE(cli.WaitForOutput("Button1\n"));
  // The centre of the button: 20 + 80/2 = 60 across and 20 + 30/2 = 35 down. The wait above
  // ensures that the button exists by then.
  ASSERT_TRUE(e2e::ClickInForm(60, 35));
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\n** click Button1\n") << r;
}

TEST_F(Script, EventsCountThoseRaisedByTheScript) {
  // The click raised by the script itself satisfies --events 1. If it did not count, the run would
  // end with code 5, as in the next test.
  const CliResult r = RunCli({"--events", "1", "--events-timeout", "3000"},
                             "create TCheckBox {Left=20,Top=20}\nset CheckBox1 Checked=1\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "CheckBox1\nOK\n** click CheckBox1\n") << r;
}

TEST_F(Script, EventsWithoutAClickTimeOut) {
  const CliResult r = RunCli({"--events", "1", "--events-timeout", "300"}, "");
  EXPECT_EQ(r.exitCode, 5) << r;
  EXPECT_NE(r.err.find("only 0 of 1 click notifications arrived within 300 ms"), std::string::npos) << r;
}

TEST_F(Script, QuitEndsTheServerAndTheRun) {
  const CliResult r = RunCli({}, "quit\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  // The server's farewell is printed as the reply, and the end of the connection as a notification
  // after it.
  EXPECT_EQ(r.out, "Tobrel Exiting\n** exit\n") << r;
  EXPECT_TRUE(Server().WaitForExit());
}

}  // namespace
}  // namespace cli_e2e
