// The current client stops reading while thousands of replies and click
// notifications are addressed to it: the server queues them up to 32 MiB,
// drops whole what does not fit ("Send buffer full, try again later"), never
// blocks, keeps handling the other client's instructions and real clicks,
// and, once the client reads, delivers every queued text whole and in order;
// then it serves normally again, and the other client when the first leaves.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Delivery.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Stress.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinInstructions = 3000;
constexpr auto kFloodLimit = 20s;
constexpr auto kClickBound = 2s;  // a click is handled and logged within this, however busy the server is
constexpr int kClicks = 3;

const std::string kBufferFull = "Server: Send buffer full, try again later";
const std::string kCaption(1000, 'x');
const std::string kLongReply = "Caption=" + kCaption + "\r\n";
// The replies that fill the reader's queue first: a caption that one read
// takes, eight times over (about 480 kB a reply).
const std::string kFillCaption(60000, 'y');
const std::string kFillGet = "get Label4 Caption,Caption,Caption,Caption,Caption,Caption,Caption,Caption";
const std::string kFillReply = [] {
  std::string reply;
  for (int i = 0; i < 8; ++i) reply += (i ? ",Caption=" : "Caption=") + kFillCaption;
  return reply + "\r\n";
}();

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// Sends and expects exactly the reply, then nothing more for a moment.
::testing::AssertionResult Ask(Peer& sender, Peer& current, const std::string& instruction,
                               const std::string& reply) {
  if (auto sent = sender.SendAll(instruction); !sent) return sent;
  if (auto got = ExpectNext(current, reply); !got) return got << " after " << Printable(instruction);
  current.ReadSome(200ms);
  if (!current.Buffer().empty()) {
    return ::testing::AssertionFailure() << "after " << Printable(reply) << " also " << Printable(current.Buffer());
  }
  return ::testing::AssertionSuccess();
}

// How a stream of texts splits up: each text arrives whole, or cut short.
struct Delivery {
  std::size_t whole = 0;
  std::size_t cut = 0;
  std::string unknown;  // where the stream stopped making sense, if it did
};

Delivery Split(std::string_view stream, const std::vector<std::string>& texts) {
  Delivery d;
  std::size_t at = 0;
  while (at < stream.size()) {
    std::string_view rest = stream.substr(at);
    std::size_t longest = 0;
    bool whole = false;
    for (const auto& t : texts) {
      if (rest.substr(0, t.size()) == t) {
        whole = true;
        longest = t.size();
        break;
      }
      std::size_t same = 0;
      while (same < t.size() && same < rest.size() && rest[same] == t[same]) ++same;
      longest = std::max(longest, same);
    }
    if (longest == 0) {
      d.unknown = std::string(rest.substr(0, 200));
      return d;
    }
    ++(whole ? d.whole : d.cut);
    at += longest;
  }
  return d;
}

using Backpressure = ServerTest;

TEST_F(Backpressure, ClientThatNeverReadsGetsWholeTextsUpToTheBoundAndNothingElseStops) {
  // The current client, with a small receive window.
  Peer reader;
  ASSERT_TRUE(reader.Connect(5s, 4096));
  ASSERT_TRUE(ExpectNext(reader, kGreeting));
  ASSERT_TRUE(Ask(reader, reader, "create TButton {Caption=Press,Left=20,Top=20,Width=80,Height=30}", "Button1\r\n"));
  ASSERT_TRUE(Ask(reader, reader, "create TCheckBox {Caption=Tick,Left=20,Top=70,Width=100,Height=24}",
                  "CheckBox2\r\n"));
  ASSERT_TRUE(Ask(reader, reader, "create TLabel {Caption=" + kCaption + ",Left=20,Top=120,Visible=0}", "Label3\r\n"));
  ASSERT_TRUE(Ask(reader, reader, "get Label3 Caption", kLongReply));
  ASSERT_TRUE(reader.SendAsOneRead("create TLabel {Caption=" + kFillCaption + ",Left=20,Top=150,Visible=0}",
                                   Server().Pid()));
  ASSERT_TRUE(ExpectNext(reader, "Label4\r\n"));

  // From here on the reader reads nothing. Everything the other client asks
  // for is sent to the reader.
  Peer other;
  ASSERT_TRUE(other.Connect());
  LogTail tail(Server().LogPath());
  std::size_t full = 0, clicksOnButton = 0, gets = 0, fills = 0, sets = 0, checkBoxClicks = 0, receivedBytes = 0;
  auto count = [&](std::string_view m) {
    if (m == kBufferFull) ++full;
    else if (m == "get: Label4") ++fills;
    else if (m == "Clicked on Button1") ++clicksOnButton;
    else if (m == "Clicked on CheckBox2") ++checkBoxClicks;
    else if (m == "get: Label3") ++gets;
    else if (m == "set: CheckBox2") ++sets;
    else if (m.rfind("Received: ", 0) == 0) receivedBytes += m.size() - 10;
  };
  ASSERT_TRUE(Server().WaitForMessageCount("Connection to client with IP 127.0.0.1 is up", 2));
  tail.Poll(count);  // only what follows counts
  full = clicksOnButton = gets = fills = sets = checkBoxClicks = receivedBytes = 0;

  // The reader's queue fills up with long replies; the server says so.
  int fillSent = 0;
  ASSERT_TRUE(FillCurrentClientsQueue(other, Server().LogPath(), kFillGet, 300, fillSent));

  // A flood of short texts on top, while the user clicks.
  std::atomic<bool> stop{false};
  std::atomic<int> sentInstructions{0};
  std::size_t sentBytes = static_cast<std::size_t>(fillSent) * kFillGet.size();
  std::string floodFailure;
  Clock::duration floodTook{};
  std::thread flood([&] {
    const auto start = Clock::now();
    for (int i = 0; (i < kMinInstructions || !stop) && Clock::now() - start < kFloodLimit; ++i) {
      const std::string instruction =
          i % 10 == 9 ? "set CheckBox2 Checked=" + std::to_string(i / 10 % 2 == 0 ? 1 : 0) : "get Label3 Caption";
      if (auto sent = other.SendAll(instruction); !sent) {
        floodFailure = sent.message();
        break;
      }
      sentBytes += instruction.size();
      ++sentInstructions;
      std::this_thread::sleep_for(200us);
    }
    floodTook = Clock::now() - start;
  });
  struct JoinAtEnd {
    std::thread& thread;
    std::atomic<bool>& stop;
    ~JoinAtEnd() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{flood, stop};

  // Texts are still refused while the flood goes on.
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return full > 1; }, 15s)) << "no " << kBufferFull;
  const std::size_t fullBeforeClicks = full;

  // Real clicks are handled promptly while the flood goes on.
  Clock::duration slowestClick{};
  for (int c = 1; c <= kClicks; ++c) {
    const auto clickedAt = Clock::now();
    ASSERT_TRUE(ClickInForm(60, 35));
    EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return clicksOnButton >= static_cast<std::size_t>(c); },
                          std::chrono::duration_cast<std::chrono::milliseconds>(kClickBound)))
        << "click " << c << " not logged within " << Ms(kClickBound) << " ms while " << sentInstructions
        << " instructions had been sent";
    slowestClick = std::max(slowestClick, Clock::now() - clickedAt);
  }
  const int sentAtLastClick = sentInstructions;
  stop = true;
  flood.join();
  ASSERT_EQ(floodFailure, "");

  // Every byte the other client sent was read and handled: nothing blocked.
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return receivedBytes >= sentBytes; }, 15s))
      << receivedBytes << " of " << sentBytes << " bytes received";
  std::this_thread::sleep_for(200ms);
  tail.Poll(count);
  EXPECT_EQ(receivedBytes, sentBytes);
  ASSERT_TRUE(Server().IsRunning());
  EXPECT_GT(full, fullBeforeClicks) << "texts were dropped before the clicks only";

  // The reader finally reads: the greeting of the other client, then every
  // text that fitted, each whole.
  const auto drainStart = Clock::now();
  reader.ReadUntilQuiet(1s, 60s);
  const auto drainTook = Clock::now() - drainStart;
  std::string stream;
  stream.swap(reader.Buffer());
  ASSERT_TRUE(stream.rfind(kGreeting, 0) == 0) << Printable(stream.substr(0, 100));
  Delivery delivered = Split(std::string_view(stream).substr(kGreeting.size()),
                             {kFillReply, kLongReply, "OK\r\n", "click CheckBox2", "click Button1"});
  EXPECT_EQ(delivered.unknown, "") << "unexpected bytes in the reader's stream";
  // Texts addressed to the reader: a reply per get and per set, a notification
  // per click.
  const std::size_t addressed = fills + gets + sets + checkBoxClicks + clicksOnButton;
  EXPECT_EQ(clicksOnButton, static_cast<std::size_t>(kClicks));
  EXPECT_EQ(delivered.cut, 0u) << "texts arrived cut short";
  EXPECT_EQ(delivered.whole + full, addressed)
      << "whole " << delivered.whole << ", cut " << delivered.cut << ", dropped with a report " << full;
  EXPECT_LT(delivered.whole, addressed);
  EXPECT_GE(stream.size(), std::size_t{32} << 20) << "the queue held less than 32 MiB";

  // Having read, the reader is served in full again.
  EXPECT_TRUE(Ask(reader, reader, "get Button1 Caption", "Caption=Press\r\n"));
  EXPECT_TRUE(Ask(other, reader, "get Label3 Caption", kLongReply));

  // When it leaves, the other client is current and served.
  ASSERT_TRUE(reader.End(Peer::Ending::Clean));
  ASSERT_TRUE(Server().WaitForMessage("Connection to client is down"));
  EXPECT_TRUE(Ask(other, other, "get Button1 Left", "Left=20\r\n"));
  Peer next;
  ASSERT_TRUE(next.Connect());
  EXPECT_TRUE(ExpectNext(other, kGreeting));
  EXPECT_TRUE(Ask(next, other, "get CheckBox2 Caption", "Caption=Tick\r\n"));
  EXPECT_EQ(next.ReadSome(200ms), 0u) << Printable(next.Buffer());

  std::cout << "[figures] flood: " << sentInstructions << " instructions (" << sentBytes << " bytes) in "
            << Ms(floodTook) << " ms, " << sentAtLastClick << " sent by the last click, after " << fillSent
            << " long gets that filled the queue; handled: get " << gets
            << ", set " << sets << ", check box notifications " << checkBoxClicks << ", button clicks "
            << clicksOnButton << " (slowest " << Ms(slowestClick) << " ms); texts addressed " << addressed
            << ": arrived whole " << delivered.whole << ", cut short " << delivered.cut << ", dropped with \""
            << kBufferFull.substr(8) << "\" " << full << ", dropped silently "
            << addressed - std::min(addressed, delivered.whole + full) << "; reader drained " << stream.size()
            << " bytes in " << Ms(drainTook) << " ms\n";
}

}  // namespace
}  // namespace e2e
