// Dialogs of a JSON-lines connection on the real server, answered by real
// keys: each kind opens a window of its own that has the keyboard focus, so
// that typing answers it, and the answer comes as one dialog event line;
// while a dialog is open, other connections are served.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/ScratchDir.h"
#include "harness/JsonServerTest.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Generous, for a loaded machine: each is a wait for something that comes.
constexpr auto kDialogWait = 20s;

class JsonDialog : public JsonServerTest {
 protected:
  JsonDialog() { lineTimeout = kDialogWait; }

  // Opens a dialog (the request's fields after the op) whose window bears
  // `title`; waits until its window is shown and has the keyboard focus, so
  // that keys typed now go to it.
  ::testing::AssertionResult Open(const std::string& fields, const std::string& title) {
    const std::string reply = Request(R"({"id":"d","op":"dialog",)" + fields + "}");
    const std::string opened = R"({"id":"d","ok":{"dialog":)" + std::to_string(++opened_) + "}}\n";
    if (reply != opened) return ::testing::AssertionFailure() << "the reply was " << reply;
    const std::optional<std::string> window = FindWindow("^" + title + "$", kDialogWait);
    if (!window) return ::testing::AssertionFailure() << "no window named " << title << " appeared";
    window_ = *window;
    const auto deadline = std::chrono::steady_clock::now() + kDialogWait;
    for (;;) {
      const CommandResult focus = RunCommand({"xdotool", "getwindowfocus"}, 5s);
      if (focus.exitCode == 0 && focus.output == window_ + "\n") return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() >= deadline)
        return ::testing::AssertionFailure() << "the dialog " << title << " did not get the keyboard focus";
      std::this_thread::sleep_for(50ms);
    }
  }
  // The answer event of the dialog opened last, and its window gone.
  ::testing::AssertionResult Answered(const std::string& answer, const std::string& title) {
    const std::string event =
        R"({"event":"dialog","name":"Form1","dialog":)" + std::to_string(opened_) + R"(,"answer":)" + answer + "}\n";
    if (const std::string line = NextLine(); line != event) return ::testing::AssertionFailure() << "came: " << line;
    if (!NoWindowWithin("^" + title + "$", kDialogWait)) return ::testing::AssertionFailure() << title << " stays";
    // Nothing more: the next line is the reply to this.
    const std::string reply = Request(R"({"id":"n","op":"list"})");
    if (reply != R"({"id":"n","ok":{"widgets":[]}})" "\n") return ::testing::AssertionFailure() << "then came: " << reply;
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult Type(const std::string& text) {
    const CommandResult r = RunCommand({"xdotool", "type", "--delay", "30", text}, 30s);
    if (r.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool type " << text << " failed";
  }

  std::string window_;
  int opened_ = 0;
};

TEST_F(JsonDialog, AMessageIsAnsweredByReturnAndOthersAreServedMeanwhile) {
  ASSERT_TRUE(Open(R"("kind":"message","title":"Note","text":"Saved.")", "Note"));
  // Another connection is served while the dialog is open, and so is this one.
  Client other;
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(other.Send("tobrel protocol json\n"));
  ASSERT_TRUE(other.ExpectBytes(kGreeting, kDialogWait));  // the current client: the first one left the text protocol
  ASSERT_TRUE(other.ReadLine(kDialogWait).starts_with(R"({"protocol":"json",)"));
  ASSERT_TRUE(other.Send(R"({"id":7,"op":"get","name":"Form1","props":["Caption"]})" "\n"));
  EXPECT_EQ(other.ReadLine(kDialogWait), R"({"id":7,"ok":{"Caption":"Form1"}})" "\n");
  EXPECT_EQ(Request(R"({"id":8,"op":"list"})"), R"({"id":8,"ok":{"widgets":[]}})" "\n");
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"("ok")", "Note"));
  EXPECT_TRUE(other.ExpectSilence()) << "the answer goes to the opener alone";
  EXPECT_TRUE(Server().WaitForMessage(R"(dialog 1 answered: "ok")"));
}

// Once a dialog is answered, typed keys go to the widget of the window that
// had the focus before.
TEST_F(JsonDialog, AfterADialogKeysGoBackToTheFocusedWidget) {
  ASSERT_EQ(Request(R"({"id":1,"op":"create","class":"TEdit","props":{"Left":10,"Top":10,"Text":""}})"),
            R"({"id":1,"ok":{"name":"Edit1"}})" "\n");
  ASSERT_EQ(Request(R"({"id":2,"op":"focus","name":"Edit1"})"), R"({"id":2,"ok":{}})" "\n");
  ASSERT_TRUE(Open(R"("kind":"input","title":"Ask")", "Ask"));
  ASSERT_TRUE(Type("in"));
  ASSERT_TRUE(PressKey("Return"));
  const std::string event = NextLine();
  ASSERT_EQ(event, R"({"event":"dialog","name":"Form1","dialog":1,"answer":"in"})" "\n");
  ASSERT_TRUE(NoWindowWithin("^Ask$", kDialogWait));
  ASSERT_TRUE(Type("out"));
  const auto deadline = std::chrono::steady_clock::now() + kDialogWait;
  std::string reply;
  while (std::chrono::steady_clock::now() < deadline) {
    reply = Request(R"({"id":3,"op":"get","name":"Edit1","props":["Text"]})");
    if (reply == R"({"id":3,"ok":{"Text":"out"}})" "\n") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(reply, R"({"id":3,"ok":{"Text":"out"}})" "\n");
}

TEST_F(JsonDialog, AQuestionIsYesByReturnAndNullByEscape) {
  ASSERT_TRUE(Open(R"("kind":"question","title":"Sure?","text":"Delete it?")", "Sure\\?"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"("yes")", "Sure\\?"));
  ASSERT_TRUE(Open(R"("kind":"question","title":"Sure?","text":"Delete it?")", "Sure\\?"));
  ASSERT_TRUE(PressKey("Escape"));
  EXPECT_TRUE(Answered("null", "Sure\\?"));
}

TEST_F(JsonDialog, AnInputTakesTheTypedText) {
  ASSERT_TRUE(Open(R"("kind":"input","title":"Ask","text":"Your name:")", "Ask"));
  ASSERT_TRUE(Type("Bob"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"("Bob")", "Ask"));
  EXPECT_TRUE(Server().WaitForMessage(R"(dialog 1 answered: "Bob")"));
}

TEST_F(JsonDialog, FileDialogsTakeTypedPaths) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.Path().empty());
  std::filesystem::create_directory(scratch / "sub");
  std::ofstream(scratch / "notes.txt") << "x";
  const std::string dir = scratch.Path().string();
  const std::string inDir = R"("directory":")" + dir + R"(")";

  ASSERT_TRUE(Open(R"("kind":"open","title":"Pick",)" + inDir, "Pick"));
  ASSERT_TRUE(Type(dir + "/notes.txt"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"([")" + dir + R"(/notes.txt"])", "Pick"));

  ASSERT_TRUE(Open(R"("kind":"save","title":"Keep",)" + inDir, "Keep"));
  ASSERT_TRUE(Type("fresh.txt"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"(")" + dir + R"(/fresh.txt")", "Keep"));

  ASSERT_TRUE(Open(R"("kind":"directory","title":"Where",)" + inDir, "Where"));
  ASSERT_TRUE(Type(dir + "/sub"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"(")" + dir + R"(/sub")", "Where"));
}

TEST_F(JsonDialog, AColourDialogAcceptsItsInitialColourByReturn) {
  ASSERT_TRUE(Open(R"("kind":"color","title":"Paint","color":"#12ab34")", "Paint"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(Answered(R"("#12ab34")", "Paint"));
}

// A dialog goes, unanswered, with the connection that opened it; the others
// go when the window closes, and the server exits as ever.
TEST_F(JsonDialog, DialogsGoWithTheirConnectionAndWithTheWindow) {
  ASSERT_TRUE(Open(R"("kind":"input","title":"First")", "First"));
  Client second;
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(second.Send("tobrel protocol json\n"));
  ASSERT_TRUE(second.ExpectBytes(kGreeting, kDialogWait));
  ASSERT_TRUE(second.ReadLine(kDialogWait).starts_with(R"({"protocol":"json",)"));
  ASSERT_TRUE(second.Send(R"({"id":1,"op":"dialog","kind":"message","title":"Second"})" "\n"));
  ASSERT_EQ(second.ReadLine(kDialogWait), R"({"id":1,"ok":{"dialog":2}})" "\n");
  ASSERT_TRUE(FindWindow("^Second$", kDialogWait));
  json.Close();
  EXPECT_TRUE(NoWindowWithin("^First$", kDialogWait));
  EXPECT_TRUE(Server().WaitForMessage("dialog 1 closed unanswered", kDialogWait));
  ASSERT_TRUE(FindWindow("^Second$", 0ms)) << "the other connection's dialog stays";
  ASSERT_TRUE(second.Send(R"({"id":2,"op":"quit"})" "\n"));
  EXPECT_EQ(second.ReadLine(kDialogWait), R"({"id":2,"ok":{}})" "\n");
  EXPECT_EQ(second.ReadLine(kDialogWait), R"({"event":"exit","name":"Form1"})" "\n") << "no answer before it";
  EXPECT_TRUE(second.ExpectClosed(kDialogWait));
  const std::optional<ExitStatus> status = Server().WaitForExit(kDialogWait);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  EXPECT_NE(Server().LogText().find("dialog 2 closed unanswered"), std::string::npos);
}

// Qt's file dialog warns of a file not found in a box of its own, run in an
// event loop of its own: the connection going meanwhile closes both, and the
// server goes on.
TEST_F(JsonDialog, AFileDialogGoesWithItsConnectionWhileItsWarningIsOpen) {
  ASSERT_TRUE(Open(R"("kind":"open","title":"Pick")", "Pick"));
  ASSERT_TRUE(Type("/no/such/file"));
  ASSERT_TRUE(PressKey("Return"));
  const auto deadline = std::chrono::steady_clock::now() + kDialogWait;
  for (;;) {
    const CommandResult found = RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^Pick$"}, 5s);
    if (std::count(found.output.begin(), found.output.end(), '\n') == 2) break;  // the dialog and its warning
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no warning opened";
    std::this_thread::sleep_for(50ms);
  }
  json.Close();
  EXPECT_TRUE(Server().WaitForMessage("dialog 1 closed unanswered", kDialogWait));
  EXPECT_TRUE(NoWindowWithin("^Pick$", kDialogWait));
  Client text;
  ASSERT_TRUE(text.Connect());
  EXPECT_TRUE(text.ExpectBytes(kGreeting, kDialogWait));
  ASSERT_TRUE(text.Send("quit"));
  EXPECT_TRUE(text.ExpectBytes("Tobrel Exiting\r\nexit", kDialogWait));
  const std::optional<ExitStatus> status = Server().WaitForExit(kDialogWait);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
}

}  // namespace
}  // namespace e2e
