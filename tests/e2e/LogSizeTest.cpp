// Short instructions that repeat a long value many times in the log: reading a
// 200 kB memo with many items, creating widgets with 200 kB hints, long items
// that fail to split. Each line that repeats a value holds at most its first
// 4,096 bytes, so the log grows by at most three times what was received
// (the "Received: " and "properties: " lines stay whole, plus one more
// copy's worth of slack) plus 8 KiB for every property item.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "support/CaseName.h"

namespace e2e {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kLongValue = 200'000;
constexpr std::size_t kLoggedValueBytes = 4096;

// The log may be hundreds of megabytes when a value is repeated whole: a
// failure shows its size and its last messages, each cut short.
std::string Shortened(const std::string& message) {
  return message.size() > 300 ? message.substr(0, 300) + "... (" + std::to_string(message.size()) + " bytes)"
                              : message;
}

// A memo's lines of 100 letters each, as a quoted comma-text of about `size` bytes.
std::string MemoLines(std::size_t size) {
  std::string lines;
  for (int i = 0; lines.size() < size; ++i) {
    if (i > 0) lines += ',';
    lines += std::string(100, static_cast<char>('a' + i % 26));
  }
  return "\"" + lines + "\"";
}

std::string Repeated(const std::string& item, int count) {
  std::string list = item;
  for (int i = 1; i < count; ++i) list += "," + item;
  return list;
}

struct Instruction {
  std::string text;
  std::size_t items;  // property items in its third token
};

struct LogSizeCase {
  const char* title;
  std::vector<Instruction> instructions;  // each is answered with one line
};

void PrintTo(const LogSizeCase& c, std::ostream* os) { *os << c.title; }

std::vector<Instruction> Times(int count, const Instruction& instruction) {
  return std::vector<Instruction>(static_cast<std::size_t>(count), instruction);
}

std::vector<LogSizeCase> Cases() {
  std::vector<Instruction> memoReads = {{"create TMemo Left=0", 1},
                                        {"set Memo1 Lines.CommaText=" + MemoLines(kLongValue), 1}};
  for (const Instruction& read : Times(30, {"get Memo1 " + Repeated("Lines.CommaText", 30), 30}))
    memoReads.push_back(read);
  std::vector<Instruction> wrongItems = {{"create TLabel Left=0", 1}};
  for (const Instruction& set : Times(10, {"set Label1 Caption=a=" + std::string(kLongValue, 'w'), 1}))
    wrongItems.push_back(set);
  std::vector<Instruction> dottedNames = {{"create TLabel Left=0", 1}};
  for (const Instruction& get : Times(10, {"get Label1 Caption." + std::string(kLongValue, 'd'), 1}))
    dottedNames.push_back(get);
  return {
      {"a 200 kB memo read 30 times with 30 items", memoReads},
      {"creates with 200 kB hints", Times(50, {"create TButton Hint=" + std::string(kLongValue, 'h'), 1})},
      {"long items that are not name=value", wrongItems},
      {"long dotted names read", dottedNames},
  };
}

class LogSize : public ServerTest, public ::testing::WithParamInterface<LogSizeCase> {
 protected:
  // The log may be tens of megabytes: a failure shows its size and its end only.
  void TearDown() override {
    if (server_) DescribeLongLogOnFailure(*server_, Shortened);
  }

  // Sends the instruction and reads until its one-line answer has come.
  ::testing::AssertionResult Answered(Client& client, const std::string& instruction) {
    if (auto sent = client.Send(instruction + "\r\n"); !sent) return sent;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string got;
    while (got.find("\r\n") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || client.PeerClosed())
        return ::testing::AssertionFailure() << "no answer to " << Printable(Shortened(instruction)) << "; received "
                                             << Printable(Shortened(got));
      got += client.ReadFor(20ms);
    }
    if (got.size() != got.find("\r\n") + 2)
      return ::testing::AssertionFailure() << "more than one line answers " << Printable(Shortened(instruction));
    return ::testing::AssertionSuccess();
  }
};

TEST_P(LogSize, GrowsByAtMostThreeTimesWhatWasReceivedPlus8KiBAnItem) {
  const LogSizeCase& c = GetParam();
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(Server().WaitForMessage("Connection to client with IP 127.0.0.1 is up"));
  const std::size_t before = Server().LogText().size();

  std::size_t received = 0;
  std::size_t items = 0;
  for (const Instruction& instruction : c.instructions) {
    ASSERT_TRUE(Answered(client, instruction.text));
    received += instruction.text.size() + 2;
    items += instruction.items;
  }
  // A get writes all its lines before it answers: the log up to this one's
  // lines is what the case wrote.
  const std::string sync = "get Form1 Name";
  ASSERT_TRUE(Answered(client, sync));
  const std::string log = Server().LogText();
  const std::size_t end = log.rfind(" -> Received: " + sync + "\r\n");
  ASSERT_NE(end, std::string::npos);
  const std::size_t growth = log.rfind("\r\n", end) + 2 - before;

  const std::size_t bound = 3 * received + 8 * kKiB * items;
  std::cout << "[ measure  ] " << c.title << ": received " << received << " bytes in " << items << " items, log grew "
            << growth << " bytes (bound " << bound << ")" << std::endl;
  EXPECT_LE(growth, bound);

  // The lines that repeat an item, its parts or a value read hold at most the
  // first 4,096 bytes of it, its size and a short prefix.
  const std::vector<std::string> cutPrefixes = {"properties[", "Wrong property: ", "Property: ", "sl[i] "};
  for (const std::string& message : Server().Messages()) {
    const bool cut = std::any_of(cutPrefixes.begin(), cutPrefixes.end(),
                                 [&](const std::string& prefix) { return message.rfind(prefix, 0) == 0; });
    if (cut) {
      EXPECT_LE(message.size(), kLoggedValueBytes + 64) << Printable(Shortened(message));
    }
  }
  EXPECT_TRUE(Server().IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Instructions, LogSize, ::testing::ValuesIn(Cases()),
                         NameFromTitle<>{});

}  // namespace
}  // namespace e2e
