// Short instructions that would cost the server gigabytes: a get that names a
// long caption thousands of times, and a main window a hundred thousand
// pixels square. The get stops at the reply bound with the error box and a
// log that ends there too; the window is clamped to 8192 pixels each way. The
// server's memory grows by a bounded amount and it goes on serving.

#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ProcessMemory.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"
#include "support/CaseName.h"

namespace e2e {
namespace {

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kMaxReply = 16 * kMiB;
constexpr std::size_t kCaptionSize = 100'000;

struct Step {
  std::string instruction;
  std::string reply;
};

struct HostileCase {
  const char* title;
  std::vector<Step> setup;     // before the memory is measured
  Step hostile;                // the instruction and what it draws at once
  std::string errorBox;        // the error box's message, or empty when none opens
  Step check;                  // afterwards: what the server now says
  std::size_t maxGrowthMiB;    // of the peak resident set over the resident set before
  std::size_t maxLogBytes;     // the whole log
  std::vector<std::string> logEnd;  // the last log messages
  std::size_t readItems;       // "sl[i] " lines in the log
};

// A log message as a failure shows it: a caption of 100,000 bytes is cut short.
std::string Shortened(const std::string& message) {
  return message.size() > 200 ? message.substr(0, 200) + "..." : message;
}

// Sends a step's instruction, which may be longer than TCP delivers at once,
// as one read of the server, and checks everything that comes back.
::testing::AssertionResult ExchangeWhole(Client& client, pid_t server, const Step& step) {
  if (auto sent = client.SendAsOneRead(step.instruction, server); !sent) return sent;
  return ReceivesExactly(client, step.reply, 1500ms, 150ms);
}

// Failures name the case by its title.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.title; }

std::string Repeated(const std::string& item, int count) {
  std::string list = item;
  for (int i = 1; i < count; ++i) list += "," + item;
  return list;
}

const std::vector<Step> kLongCaption = {
    {"create TLabel Caption=x", "Label1\r\n"},
    {"set Label1 Caption=" + std::string(kCaptionSize, 'c'), "OK\r\n"},
};
const std::string kTooLarge = "Reply too large (more than 16777216 bytes).";
// 167 captions of 100,008 bytes and their commas fit in the reply, the 168th does not.
const std::vector<std::string> kStoppedGetEnd = {"properties[167]: Caption", "isPublishedProp"};
const std::string kClamped = "Width=8192,Height=8192,ClientWidth=8192,ClientHeight=8192\r\n";
const Step kReadSize = {"get Form1 Width,Height,ClientWidth,ClientHeight", kClamped};

std::vector<HostileCase> Cases() {
  return {
      {"get of 2,000 long captions", kLongCaption, {"get Label1 " + Repeated("Caption", 2'000), ""}, kTooLarge,
       {"get Form1 Name", "Name=Form1\r\n"}, 128, kMaxReply + kMiB, kStoppedGetEnd, 167},
      {"get of 20,000 long captions", kLongCaption, {"get Label1 " + Repeated("Caption", 20'000), ""}, kTooLarge,
       {"get Form1 Name", "Name=Form1\r\n"}, 128, kMaxReply + 2 * kMiB, kStoppedGetEnd, 167},
      {"window of 100,000 pixels square", {}, {"set Form1 {Width=100000,Height=100000}", "OK\r\n"}, "", kReadSize,
       400, kMiB, {}, 0},
      {"window of the largest widget size", {}, {"set Form1 {Width=16777215,Height=16777215}", "OK\r\n"}, "",
       kReadSize, 400, kMiB, {}, 0},
      {"client area of 100,000 pixels square", {}, {"set Form1 {ClientWidth=100000,ClientHeight=100000}", "OK\r\n"},
       "", kReadSize, 400, kMiB, {}, 0},
  };
}

class HostileInput : public ServerTest, public ::testing::WithParamInterface<HostileCase> {
 protected:
  // The log may be tens of megabytes: a failure shows its size and its end only.
  void TearDown() override {
    if (server_) DescribeLongLogOnFailure(*server_, Shortened);
  }

  // Waits until the server's standard error holds the line of an error box.
  ::testing::AssertionResult ErrorBoxShown(const std::string& message) {
    const std::string line = "tobrel: " + message + "\n";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Server().StderrText().find(line) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << "no error box with " << Printable(message) << "; standard error holds "
                                             << Printable(Server().StderrText());
      std::this_thread::sleep_for(20ms);
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_P(HostileInput, CostsBoundedMemoryAndTheServerGoesOn) {
  const HostileCase& c = GetParam();
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  const pid_t pid = Server().Pid();
  for (const Step& step : c.setup) {
    ASSERT_TRUE(ExchangeWhole(client, pid, step)) << step.reply;
    ASSERT_EQ(CountOf(Server().Messages(), "Received: " + step.instruction), 1u)
        << "the server did not read " << step.instruction.size() << " bytes as one instruction";
  }

  const std::size_t before = ResidentBytes(pid);
  ASSERT_TRUE(before > 0 && ResetPeakResident(pid)) << "cannot read or reset the server's resident set";

  EXPECT_TRUE(ExchangeWhole(client, pid, c.hostile));
  if (!c.errorBox.empty()) {
    EXPECT_TRUE(ErrorBoxShown(c.errorBox));
  }
  // Any error box is answered, as a user would, and the server goes on.
  const bool box = FindWindow("^tobrel$", c.errorBox.empty() ? 0ms : 5s).has_value();
  EXPECT_EQ(box, !c.errorBox.empty()) << "an error box is open";
  if (box) {
    EXPECT_TRUE(AnswerErrorBox("Return"));
  }
  // Time to paint the window at its new size before it is asked again.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Exchange(client, c.check.instruction, c.check.reply));

  const std::size_t peak = PeakResidentBytes(pid);
  ASSERT_GT(peak, 0u);
  const long growthMiB = (static_cast<long>(peak) - static_cast<long>(before)) / static_cast<long>(kMiB);
  std::cout << "[ measure  ] " << c.title << ": resident set " << before / kMiB << " MiB, peak +" << growthMiB
            << " MiB; log " << Server().LogText().size() << " bytes" << std::endl;
  // Under AddressSanitizer the figures say nothing about the server's own memory.
  if (!kAddressSanitizer) {
    EXPECT_LE(growthMiB, static_cast<long>(c.maxGrowthMiB));
  }

  EXPECT_LE(Server().LogText().size(), c.maxLogBytes);
  // What the hostile instruction logged: everything before the check instruction.
  const std::vector<std::string> messages = Server().Messages();
  const auto checked = std::find(messages.rbegin(), messages.rend(), "Received: " + c.check.instruction).base();
  ASSERT_NE(checked, messages.begin()) << "the check instruction is not in the log";
  const auto read = std::count_if(messages.begin(), checked - 1,
                                  [](const std::string& m) { return m.rfind("sl[i] ", 0) == 0; });
  EXPECT_EQ(static_cast<std::size_t>(read), c.readItems);
  // A stopped get's log ends at the item that would pass the bound.
  const std::size_t ending = std::min<std::size_t>(c.logEnd.size(), checked - 1 - messages.begin());
  std::vector<std::string> end;
  for (auto it = checked - 1 - ending; it != checked - 1; ++it) end.push_back(Shortened(*it));
  EXPECT_EQ(end, c.logEnd);
  EXPECT_TRUE(Server().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Instructions, HostileInput, ::testing::ValuesIn(Cases()),
                         NameFromTitle<>{});

}  // namespace
}  // namespace e2e
