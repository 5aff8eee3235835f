// A current client that stops reading while long replies are addressed to it:
// they wait in its queue, which holds at most 32 MiB (a reply that does not
// fit is dropped whole, "Send buffer full, try again later"), so the server
// grows by no more than that. A client that merely does not read is alive
// (it answers the system's window probes) and is never dropped: after five
// minutes it is still the current client and takes every queued reply whole
// and in order, and the replies after them.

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

std::string MiB(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

using UnreadReply = ServerTest;

TEST_F(UnreadReply, QueueIsBoundedAndTheClientIsKeptForFiveMinutesAndServedAfterwards) {
  constexpr auto kUnread = 300s;
  Peer reader;
  ASSERT_TRUE(reader.Connect(5s, 4096));
  ASSERT_TRUE(ExpectNext(reader, kGreeting));
  ASSERT_TRUE(reader.SendAsOneRead("create TLabel {" + kCaptionItem + ",Left=10,Top=10,Visible=0}", Server().Pid()));
  ASSERT_TRUE(ExpectNext(reader, "Label1\r\n"));
  // From here on the reader reads nothing; the other client's replies go to it.
  const auto unreadSince = Clock::now();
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

  // Five minutes without reading: nothing is dropped, nothing fails.
  PollUntil([&] { tail.Poll(count); }, [&] { return downs > 0 || Clock::now() - unreadSince >= kUnread; },
            kUnread + 10s);
  const auto keptFor = Clock::now() - unreadSince;
  EXPECT_EQ(downs, 0u) << "the client that does not read was dropped after "
                       << std::chrono::duration_cast<std::chrono::seconds>(keptFor).count() << " s";
  EXPECT_TRUE(errors.empty()) << Printable(errors.front());
  ASSERT_TRUE(Server().IsRunning());

  // Still the current client: the other client's greeting and every queued
  // reply arrive whole and in order, then the answer to the other client's
  // next instruction.
  std::string reply;
  for (int i = 0; i < 8; ++i) reply += (i ? "," : "") + kCaptionItem;
  reply += "\r\n";
  ASSERT_TRUE(ExpectNext(reader, kGreeting, 60s)) << "the other client's greeting";
  for (std::size_t i = 0; i < queuedReplies; ++i)
    ASSERT_TRUE(ExpectNext(reader, reply, 60s)) << "queued reply " << i + 1 << " of " << queuedReplies;
  ASSERT_TRUE(other.SendAll("get Form1 Name"));
  EXPECT_TRUE(ExpectNext(reader, "Name=Form1\r\n"));
  ASSERT_TRUE(reader.SendAll("get Form1 Name"));
  EXPECT_TRUE(ExpectNext(reader, "Name=Form1\r\n"));
  other.ReadSome(200ms);
  EXPECT_EQ(other.Buffer(), "") << "the other client received something";
  tail.Poll(count);
  EXPECT_EQ(downs, 0u);
  const std::size_t afterRead = ResidentBytes(Server().Pid());

  std::cout << "[figures] reader that does not read: " << queuedReplies << " replies of " << MiB(reply.size())
            << " queued, then " << full << " refused; resident size " << MiB(before) << " before, " << MiB(atBound)
            << " at the bound (+" << MiB(growth) << (kAddressSanitizer ? ", AddressSanitizer" : "") << "), "
            << MiB(afterRead) << " after the queue was read; kept for "
            << std::chrono::duration_cast<std::chrono::seconds>(keptFor).count() << " s unread\n";
}

}  // namespace
}  // namespace e2e
