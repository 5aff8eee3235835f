// A current client that stops reading while long replies are addressed to it:
// they wait in its queue, which holds at most 32 MiB (a reply that does not
// fit is dropped whole, "Send buffer full, try again later"), so the server
// grows by no more than that; once the client has taken nothing for 60 s it
// is dropped through the usual error path and the next client becomes current.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Delivery.h"
#include "harness/Printable.h"
#include "harness/ProcessMemory.h"
#include "harness/ServerFixture.h"
#include "harness/Stress.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kDown = "Connection to client is down";
const std::string kBufferFull = "Server: Send buffer full, try again later";
constexpr std::size_t kQueueLimit = std::size_t{32} << 20;
// A caption that fits one read, asked for eight times over: about 480 kB a reply.
const std::string kCaptionItem = "Caption=" + std::string(60000, 'x');
const std::string kLongGet = "get Label1 Caption,Caption,Caption,Caption,Caption,Caption,Caption,Caption";
constexpr int kDroppedOnPurpose = 10;

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }
std::string MiB(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

using UnreadReply = ServerTest;

TEST_F(UnreadReply, QueueIsBoundedAndTheClientIsDroppedAfterAMinute) {
  Peer reader;
  ASSERT_TRUE(reader.Connect(5s, 4096));
  ASSERT_TRUE(ExpectNext(reader, kGreeting));
  ASSERT_TRUE(reader.SendAsOneRead("create TLabel {" + kCaptionItem + ",Left=10,Top=10,Visible=0}", Server().Pid()));
  ASSERT_TRUE(ExpectNext(reader, "Label1\r\n"));
  // From here on the reader reads nothing; the other client's replies go to it.
  Peer other;
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(Server().WaitForMessageCount("Connection to client with IP 127.0.0.1 is up", 2));

  LogTail tail(Server().LogPath());
  std::size_t gets = 0, full = 0, downs = 0;  // gets handled, replies refused, connections down
  std::vector<std::string> errors;
  auto count = [&](std::string_view m) {
    if (m == "get: Label1") ++gets;
    else if (m == kDown) ++downs;
    else if (m == kBufferFull) ++full;
    else if (m.rfind("Server: ", 0) == 0) errors.emplace_back(m);
  };
  tail.Poll(count);
  const std::size_t before = ResidentBytes(Server().Pid());

  // One instruction at a time until the queue refuses a reply; then a few
  // more, each refused whole.
  int sent = 0;
  ASSERT_TRUE(FillCurrentClientsQueue(other, Server().LogPath(), kLongGet, 500, sent));
  const auto fullAt = Clock::now();
  for (int i = 0; i < kDroppedOnPurpose; ++i) {
    int one = 0;
    EXPECT_TRUE(FillCurrentClientsQueue(other, Server().LogPath(), kLongGet, 1, one)) << "extra get " << i + 1;
  }
  tail.Poll(count);
  const std::size_t queuedReplies = gets - full;
  const std::size_t atBound = ResidentBytes(Server().Pid());
  const std::size_t growth = atBound > before ? atBound - before : 0;
  if (!kAddressSanitizer) {
    EXPECT_LT(growth, kQueueLimit + (std::size_t{16} << 20))
        << "the server grew by " << MiB(growth) << " for one client that reads nothing";
  }

  // The client has taken nothing for a minute: dropped, the other is current.
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return downs >= 1; }, 120s))
      << "the client that reads nothing was not dropped within 120 s";
  const auto droppedAfter = Clock::now() - fullAt;
  EXPECT_EQ(downs, 1u);
  EXPECT_GE(errors.size(), 1u) << "the drop was not reported";
  for (const auto& e : errors) {
    EXPECT_TRUE(e.rfind("Server: Send error [", 0) == 0 || e.rfind("Server: Get error [", 0) == 0 ||
                e.rfind("Server: Shutdown error [", 0) == 0)
        << "unexpected endpoint error: " << Printable(e);
  }
  ASSERT_TRUE(other.SendAll("get Form1 Name"));
  EXPECT_TRUE(ExpectNext(other, "Name=Form1\r\n"));
  other.ReadSome(200ms);
  EXPECT_EQ(other.Buffer(), "") << "the other client received more";
  const std::size_t afterDrop = ResidentBytes(Server().Pid());

  std::cout << "[figures] reader that reads nothing: " << queuedReplies << " replies of "
            << MiB(8 * (kCaptionItem.size() + 1)) << " taken, then " << full << " refused; resident size "
            << MiB(before) << " before, " << MiB(atBound) << " at the bound (+" << MiB(growth)
            << (kAddressSanitizer ? ", AddressSanitizer" : "") << "), " << MiB(afterDrop)
            << " after the drop; dropped " << Ms(droppedAfter) << " ms after the first refusal; errors logged:";
  for (const auto& e : errors) std::cout << " " << Printable(e) << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace e2e
