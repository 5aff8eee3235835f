// Properties that act on the real widget, met the way a user meets them:
// real keys, typing and clicks (xdotool) on a running server, and what the
// client receives and reads back afterwards. Each case is a short script of
// steps on a fresh server.

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"

namespace e2e {
namespace {

struct Step {
  enum Kind { Say, Click, Key, Type, Expect, Eventually } kind;
  std::string text;    // the instruction, key names, typed text or expected notification
  std::string reply;   // Say and Eventually: the reply
  int x = 0, y = 0;    // Click: a point of the form's client area
};

Step Say(std::string instruction, std::string reply) { return {Step::Say, std::move(instruction), std::move(reply)}; }
Step ClickAt(int x, int y) { return {Step::Click, {}, {}, x, y}; }
// Key names as xdotool has them, several separated by blanks ("Tab Return").
Step Key(std::string keys) { return {Step::Key, std::move(keys)}; }
Step Type(std::string text) { return {Step::Type, std::move(text)}; }
// Everything that arrives next is exactly this ("": nothing arrives).
Step Expect(std::string notification) { return {Step::Expect, std::move(notification)}; }
// The instruction is answered with the reply once the keys typed before it
// have been handled, and still so a moment later.
Step Eventually(std::string instruction, std::string reply) {
  return {Step::Eventually, std::move(instruction), std::move(reply)};
}

struct EffectCase {
  std::string label;
  std::vector<Step> steps;
};

// "a memo keeps Return" -> "AMemoKeepsReturn".
std::string TestName(const std::string& label) {
  std::string name;
  bool upper = true;
  for (char c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

class PropertyEffect : public ServerTest, public ::testing::WithParamInterface<EffectCase> {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ConnectFirst(client_));
  }

  ::testing::AssertionResult Run(const Step& step) {
    switch (step.kind) {
      case Step::Say: return Exchange(client_, step.text, step.reply);
      case Step::Click: return ClickInForm(step.x, step.y);
      case Step::Key: return Xdotool({"key", "--delay", "30"}, step.text);
      case Step::Type: return Xdotool({"type", "--delay", "30"}, step.text);
      case Step::Expect: return step.text.empty() ? ReceivesExactly(client_, "", 600ms, 0ms)
                                                  : ReceivesExactly(client_, step.text, 1500ms, 300ms);
      case Step::Eventually: return EventuallyReplies(step.text, step.reply);
    }
    return ::testing::AssertionFailure() << "unknown step";
  }

 private:
  // xdotool with the arguments, then each blank-separated word of `words`
  // (key names) or the whole text (typing).
  static ::testing::AssertionResult Xdotool(std::vector<std::string> argv, const std::string& words) {
    argv.insert(argv.begin(), "xdotool");
    if (argv[1] == "key") {
      std::string word;
      for (char c : words + " ") {
        if (c != ' ') {
          word += c;
        } else if (!word.empty()) {
          argv.push_back(word);
          word.clear();
        }
      }
    } else {
      argv.push_back(words);
    }
    CommandResult r = RunCommand(argv, 10s);
    if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xdotool " << argv[1] << " " << words << " failed";
  }

  // Asks again until the reply comes (input events and instructions reach
  // the server by different ways, so typed keys may still be on theirs),
  // then once more after a pause, so that a key handled late is seen.
  ::testing::AssertionResult EventuallyReplies(const std::string& instruction, const std::string& reply) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::string last;
    for (;;) {
      if (auto sent = client_.Send(instruction); !sent) return sent;
      last = client_.ReadFor(200ms);
      if (last == reply) break;
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << instruction << " answered " << Printable(last) << ", not "
                                             << Printable(reply);
    }
    std::this_thread::sleep_for(300ms);
    return Exchange(client_, instruction, reply);
  }

  Client client_;
};

TEST_P(PropertyEffect, AsTheUserMeetsIt) {
  const EffectCase& c = GetParam();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    ASSERT_TRUE(Run(step)) << "step " << i + 1 << " (" << step.text << ")";
  }
}

// Return and Escape that the focused control leaves to the window press the
// default and the cancel button, whose click reaches the client once.
const std::vector<EffectCase> kDialogKeys{
    {"Return in an edit presses the default button",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=50}", "Button2\r\n"), ClickAt(20, 20),
      Expect("click Edit1"), Key("Return"), Expect("click Button2"), Key("Escape"), Expect("")}},
    {"Escape presses the cancel button",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=Cancel,Cancel=1,Left=10,Top=50}", "Button2\r\n"), ClickAt(20, 20),
      Expect("click Edit1"), Key("Escape"), Expect("click Button2"), Key("Return"), Expect("")}},
    {"Return presses the focused button rather than the default one",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=Other,Left=10,Top=50}", "Button2\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=100,Top=50}", "Button3\r\n"), ClickAt(20, 20),
      Expect("click Edit1"), Key("Tab Return"), Expect("click Button2")}},
    {"of two default buttons the one set last is pressed",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=One,Default=1,Left=10,Top=50}", "Button2\r\n"),
      Say("create TButton {Caption=Two,Default=1,Left=100,Top=50}", "Button3\r\n"), ClickAt(20, 20),
      Expect("click Edit1"), Key("Return"), Expect("click Button3"), Say("set Button3 Visible=0", "OK\r\n"),
      Key("Return"), Expect("click Button2"), Say("set Button2 Enabled=0", "OK\r\n"), Key("Return"), Expect("")}},
    {"a memo keeps Return while WantReturns is 1",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=}", "Memo1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=100}", "Button2\r\n"), ClickAt(20, 20),
      Expect("click Memo1 "), Type("a"), Key("Return"), Type("b"), Expect(""),
      Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=a,b\"\r\n")}},
    {"a memo with WantReturns 0 leaves Return to the default button",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=,WantReturns=0}", "Memo1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=100}", "Button2\r\n"), ClickAt(20, 20),
      Expect("click Memo1 "), Type("a"), Key("Return"), Expect("click Button2"), Type("b"),
      Key("ctrl+Return"), Type("c"), Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=ab,c\"\r\n")}},
};
INSTANTIATE_TEST_SUITE_P(DialogKeys, PropertyEffect, ::testing::ValuesIn(kDialogKeys),
                         [](const auto& info) { return TestName(info.param.label); });

}  // namespace
}  // namespace e2e
