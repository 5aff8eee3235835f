#pragma once
// The scripts of the property effect programs (PropertyEffectTest,
// PropertyLookTest): each case is a short list of steps a user and a client
// take on a fresh server (instructions and their replies, real clicks, keys
// and typing through xdotool, what the client receives, what the screen shows),
// run in order until one fails.

#include <cctype>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"

namespace e2e {

class PropertyScript;

struct Step {
  std::string what;  // shown when the step fails
  std::function<::testing::AssertionResult(PropertyScript&)> run;
};

struct ScriptCase {
  std::string label;
  std::vector<Step> steps;
};

// A fresh server with a connected client, and the steps' means.
class PropertyScript : public ServerTest, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ConnectFirst(client_));
  }

  void RunScript() {
    const ScriptCase& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) ASSERT_TRUE(c.steps[i].run(*this)) << "step " << i + 1 << ": " << c.steps[i].what;
  }

 public:
  Client& TheClient() { return client_; }

  // Asks again until the reply comes (input events and instructions reach
  // the server by different ways, so typed keys may still be on theirs),
  // then once more after a pause, so that a key handled late is seen.
  ::testing::AssertionResult EventuallyReplies(const std::string& instruction, const std::string& reply) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      if (auto sent = client_.Send(instruction); !sent) return sent;
      const std::string got = client_.ReadFor(200ms);
      if (got == reply) break;
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << instruction << " answered " << Printable(got) << ", not "
                                             << Printable(reply);
    }
    std::this_thread::sleep_for(300ms);
    return Exchange(client_, instruction, reply);
  }

 private:
  Client client_;
};

// The steps, in a namespace of their own, away from the harness's functions
// of similar names.
namespace steps {

// xdotool with these arguments.
inline ::testing::AssertionResult Xdotool(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "xdotool");
  CommandResult r = RunCommand(argv, 10s);
  if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
  std::string command;
  for (const std::string& arg : argv) command += arg + " ";
  return ::testing::AssertionFailure() << command << (r.timedOut ? "timed out" : "failed");
}

// The instruction is answered exactly with the reply (and whatever it raises).
inline Step Say(std::string instruction, std::string reply) {
  return {instruction, [=](PropertyScript& s) { return Exchange(s.TheClient(), instruction, reply); }};
}

// A left click at a point of the form's client area.
inline Step Click(int x, int y) {
  return {"click at " + std::to_string(x) + "," + std::to_string(y), [=](PropertyScript&) { return ClickInForm(x, y); }};
}

// Keys as xdotool names them, several separated by blanks ("Tab Return", "ctrl+v").
inline Step Key(std::string keys) {
  return {"keys " + keys, [=](PropertyScript&) {
            std::vector<std::string> argv{"key", "--delay", "30"};
            std::string word;
            for (char c : keys + " ") {
              if (c != ' ') {
                word += c;
              } else if (!word.empty()) {
                argv.push_back(std::exchange(word, {}));
              }
            }
            return Xdotool(argv);
          }};
}

// Typed as the user types it, key by key.
inline Step Type(std::string text) {
  return {"type " + text, [=](PropertyScript&) { return Xdotool({"type", "--delay", "30", text}); }};
}

// Everything that arrives next is exactly this; "" : nothing arrives.
inline Step Expect(std::string notification) {
  return {"expect " + Printable(notification), [=](PropertyScript& s) {
            return notification.empty() ? ReceivesExactly(s.TheClient(), "", 600ms, 0ms)
                                        : ReceivesExactly(s.TheClient(), notification, 1500ms, 300ms);
          }};
}

// The instruction is answered with the reply once the input before it has
// been handled, and still so a moment later.
inline Step Eventually(std::string instruction, std::string reply) {
  return {instruction + " (eventually)",
          [=](PropertyScript& s) { return s.EventuallyReplies(instruction, reply); }};
}

}  // namespace steps

// "a memo keeps Return" -> "AMemoKeepsReturn", for the name of a case.
inline std::string TestName(const std::string& label) {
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

inline std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) { return TestName(info.param.label); }

// A failed case is named by its label.
inline void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.label; }

}  // namespace e2e
