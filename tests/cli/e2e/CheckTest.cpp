// The checks before sending and tab completion against the real server: at
// the prompt a refused line earns a remark and is not sent, a marked one is;
// Tab completes commands, classes, widget names and properties; a script
// checks only when asked.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "support/CliProcess.h"
#include "support/PtyCli.h"

namespace cli_e2e {
namespace {

using e2e::Printable;

class Checks : public e2e::ServerTest {
 protected:
  std::size_t TimesReceived(const std::string& instruction) {
    return e2e::CountOf(Server().Messages(), "Received: " + instruction);
  }
};

TEST_F(Checks, PromptRefusesWithARemarkAndSendsAMarkedLine) {
  PtyCli cli;
  ASSERT_TRUE(cli.WaitFor("<- Tobrel Ready\r\n"));
  cli.Type("create TButton {Left=10,Top=10}\r");
  ASSERT_TRUE(cli.WaitFor("<- Button1\r\n"));

  cli.Type("set Button1 Captoin=Go\r");
  ASSERT_TRUE(cli.WaitFor("-- not sent: TButton has no property 'Captoin'; did you mean 'Caption'?\r\n"));
  ASSERT_TRUE(cli.WaitFor("-- (a line that begins with ! is sent unchecked, without the !)\r\n"));
  cli.Type("set Button1 Cursor=40000\r");
  ASSERT_TRUE(cli.WaitFor("-- not sent: TButton's Cursor takes a number from -32768 to 32767, not 40000"));

  cli.Type("!set Button1 Captoin=Go\r");
  ASSERT_TRUE(cli.WaitFor("<- OK\r\n"));
  ASSERT_TRUE(cli.WaitFor("tobrel> "));
  ASSERT_TRUE(cli.EndInput());
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;

  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  EXPECT_EQ(TimesReceived("set Button1 Captoin=Go"), 1u) << Printable(Server().LogText());
  EXPECT_EQ(TimesReceived("set Button1 Cursor=40000"), 0u) << Printable(Server().LogText());
  EXPECT_EQ(TimesReceived("!set Button1 Captoin=Go"), 0u) << Printable(Server().LogText());
}

TEST_F(Checks, TabCompletesEachWord) {
  PtyCli cli;
  ASSERT_TRUE(cli.WaitFor("<- Tobrel Ready\r\n"));
  // The line is redrawn in pieces; what was completed shows in what is sent.
  cli.Type("cre\ttbu\t{capt\tGo,Left=10}\r");
  ASSERT_TRUE(cli.WaitFor("<- Button1\r\n"));

  // A widget name from the reply, then a word that several properties begin
  // with: the common part, and on a second Tab the list.
  cli.Type("get Bu\tCapt\t,Par\t\t");
  ASSERT_TRUE(cli.WaitFor("ParentBidiMode  ParentFont  ParentShowHint"));
  cli.Type("F\t\r");
  ASSERT_TRUE(cli.WaitFor("<- Caption=Go,ParentFont=1\r\n"));
  ASSERT_TRUE(cli.WaitFor("tobrel> "));
  ASSERT_TRUE(cli.EndInput());
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;

  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  EXPECT_EQ(TimesReceived("create TButton {Caption=Go,Left=10}"), 1u) << Printable(Server().LogText());
  EXPECT_EQ(TimesReceived("get Button1 Caption,ParentFont"), 1u) << Printable(Server().LogText());
}

TEST_F(Checks, PromptWithoutChecksSendsEverything) {
  PtyCli cli({"--no-check"});
  ASSERT_TRUE(cli.WaitFor("<- Tobrel Ready\r\n"));
  cli.Type("set Form1 Captoin=x\r");
  ASSERT_TRUE(cli.WaitFor("<- OK\r\n"));
  ASSERT_TRUE(cli.WaitFor("tobrel> "));
  ASSERT_TRUE(cli.EndInput());
  EXPECT_EQ(cli.Finish().exitCode, 0);
}

TEST_F(Checks, ScriptChecksOnlyWhenAskedAndStopsAtARefusedLine) {
  const std::string script = "create TButton {Left=1}\nset Button1 Left=abc\nset Button1 Left=2\n";
  const CliResult checked = RunCli({"--check"}, script);
  EXPECT_EQ(checked.exitCode, 6) << checked;
  EXPECT_EQ(checked.out, "Button1\n") << checked;
  EXPECT_NE(checked.err.find("tobrel-cli: line 2 not sent: TButton's Left takes a whole number (decimal, or $ or 0x "
                             "hexadecimal, % binary, & octal, with an optional sign), which 'abc' is not"),
            std::string::npos)
      << checked;
  EXPECT_EQ(TimesReceived("set Button1 Left=abc"), 0u) << Printable(Server().LogText());
  EXPECT_EQ(TimesReceived("set Button1 Left=2"), 0u) << Printable(Server().LogText());

  // Unchecked by default: what a script says is sent.
  const CliResult unchecked = RunCli({}, "set Form1 Captoin=x\n");
  EXPECT_EQ(unchecked.exitCode, 0) << unchecked;
  EXPECT_EQ(unchecked.out, "OK\n") << unchecked;

  const CliResult marked = RunCli({"--check"}, "!set Form1 Captoin=y\n");
  EXPECT_EQ(marked.exitCode, 0) << marked;
  EXPECT_EQ(marked.out, "OK\n") << marked;
  EXPECT_EQ(TimesReceived("set Form1 Captoin=y"), 1u) << Printable(Server().LogText());
}

}  // namespace
}  // namespace cli_e2e
