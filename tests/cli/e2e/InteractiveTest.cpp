// tobrel-cli at a terminal (a pseudo-terminal): the prompt, replies and
// remarks, a real click shown while the prompt waits, history, and the ways a
// session ends.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"
#include "support/PtyCli.h"

namespace cli_e2e {
namespace {

constexpr const char* kPrompt = "tobrel> ";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A prompt connected to a fresh server, as its first client.
class Interactive : public e2e::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    cli_ = std::make_unique<PtyCli>();
  }

  // The prompt is up and the greeting has been shown.
  ::testing::AssertionResult Started() {
    if (auto r = cli_->WaitFor(kPrompt); !r) return r;
    return cli_->WaitFor("<- Tobrel Ready\r\n");
  }

  std::unique_ptr<PtyCli> cli_;
};

TEST_F(Interactive, SessionWithAClickWhileThePromptWaits) {
  ASSERT_TRUE(Started());
  cli_->Type("create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}\r");
  ASSERT_TRUE(cli_->WaitFor("<- Button1\r\n"));

  // Half a line typed when the click comes: the notification appears above
  // the prompt, which is drawn again with the half line.
  cli_->Type("get Butt");
  ASSERT_TRUE(cli_->WaitFor("get Butt"));
  ASSERT_TRUE(e2e::ClickInForm(60, 35));
  ASSERT_TRUE(cli_->WaitFor("** click Button1\r\n"));
  ASSERT_TRUE(cli_->WaitFor(std::string(kPrompt) + "get Butt"));
  cli_->Type("on1 Caption\r");
  ASSERT_TRUE(cli_->WaitFor("<- Caption=Go\r\n"));

  cli_->Type("destroy Button1\r");
  ASSERT_TRUE(cli_->WaitFor("-- no reply (the server takes only instructions of three words)\r\n"));
  // Marked to pass the checks, which know that a button has no Foo.
  cli_->Type("!get Button1 Foo\r");
  ASSERT_TRUE(cli_->WaitFor("-- no reply (the server sends none when a name is not a property of the widget)\r\n"));

  // Three lines back is the get of the caption.
  cli_->Type("\x1b[A\x1b[A\x1b[A\r");
  ASSERT_TRUE(cli_->WaitFor("<- Caption=Go\r\n"));

  cli_->Type("quit\r");
  ASSERT_TRUE(cli_->WaitFor("<- Tobrel Exiting\r\n"));
  ASSERT_TRUE(cli_->WaitFor("** exit\r\n"));
  const CliResult r = cli_->Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_TRUE(Server().WaitForExit());

  const std::string history = ReadFile(cli_->HistoryFile());
  for (const char* line : {"create\\040TButton", "get\\040Button1\\040Caption", "destroy\\040Button1", "quit"}) {
    EXPECT_NE(history.find(line), std::string::npos) << line << " in " << e2e::Printable(history);
  }
}

TEST_F(Interactive, EndOfInputEndsTheSession) {
  ASSERT_TRUE(Started());
  ASSERT_TRUE(cli_->EndInput());
  const CliResult r = cli_->Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_TRUE(Server().IsRunning());
}

TEST_F(Interactive, WindowClosedWhileThePromptWaits) {
  ASSERT_TRUE(Started());
  auto window = e2e::FindWindow("^Form1$");
  ASSERT_TRUE(window);
  ASSERT_TRUE(e2e::RequestClose(*window));
  ASSERT_TRUE(cli_->WaitFor("** exit\r\n"));
  const CliResult r = cli_->Finish();
  EXPECT_EQ(r.exitCode, 4) << r;
  EXPECT_NE(r.out.find("tobrel-cli: the server closed the connection (it said exit)"), std::string::npos) << r;
}

TEST_F(Interactive, MissingReplyIsARemarkAndTheSessionGoesOn) {
  ASSERT_TRUE(Started());
  // A second prompt: its replies go to the first.
  PtyCli second({"--timeout", "400"});
  ASSERT_TRUE(second.WaitFor(kPrompt));
  second.Type("create TButton {Left=1}\r");
  ASSERT_TRUE(second.WaitFor("-- no reply within 400 ms to \"create TButton {Left=1}\""));
  ASSERT_TRUE(cli_->WaitFor("<- Button1\r\n")) << "the reply went to the first client, shown as it came";
  // An instruction that may get no reply: the silence is not the widget's.
  ASSERT_TRUE(second.WaitFor(kPrompt));
  second.Type("get Button1 Left\r");
  ASSERT_TRUE(second.WaitFor(
      "-- no reply: this connection was not greeted; another client is current and receives the replies\r\n"));
  ASSERT_TRUE(cli_->WaitFor("<- Left=1\r\n"));
  ASSERT_TRUE(second.WaitFor(kPrompt));
  ASSERT_TRUE(second.EndInput());
  const CliResult r = second.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
}

TEST(InteractiveOptions, EventsNeedAScript) {
  PtyCli cli({"--events", "1"});
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 2) << r;
  EXPECT_NE(r.out.find("--events needs a script"), std::string::npos) << r;
}

}  // namespace
}  // namespace cli_e2e
