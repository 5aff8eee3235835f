// Long names cost the server what their captions cost, once each: labels
// stacked on the form, renamed to names of 100,000 bytes that their captions
// follow, do not hold later replies up while the form paints them all.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "harness/ServerFixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using LongNames = ServerTest;

constexpr int kLabels = 250;
constexpr std::size_t kNameBytes = 100'000;

// Bound: every reply within 1 s. Painting the stacked labels with their whole
// captions took about 10 ms a label, seconds for all of them; cut to what
// can show, the painting takes a few milliseconds.
TEST_F(LongNames, StackedLabelsWithLongNamesPaintWithoutHoldingRepliesUp) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  for (int i = 1; i <= kLabels; ++i) {
    ASSERT_TRUE(client.Send("create TLabel {Left=0,Top=0}"));
    ASSERT_TRUE(client.ExpectBytes("Label" + std::to_string(i) + "\r\n")) << i;
  }
  Clock::duration longest{};
  auto timed = [&](auto&& exchange) {
    const auto start = Clock::now();
    exchange();
    longest = std::max(longest, Clock::now() - start);
  };
  for (int i = 1; i <= kLabels; ++i) {
    std::string name = "N" + std::to_string(i) + "_";
    name += std::string(kNameBytes - name.size(), 'a');
    timed([&] {
      ASSERT_TRUE(client.SendAsOneRead("set Label" + std::to_string(i) + " Name=" + name, Server().Pid()));
      ASSERT_TRUE(client.ExpectBytes("OK\r\n", 30s)) << i;
    });
    if (HasFatalFailure()) return;
  }
  // The paintings that the renames left to do come while these are answered.
  for (const auto end = Clock::now() + 3s; Clock::now() < end;) {
    timed([&] {
      ASSERT_TRUE(client.Send("get Form1 Caption"));
      ASSERT_TRUE(client.ExpectBytes("Caption=Form1\r\n", 30s));
    });
    if (HasFatalFailure()) return;
  }
  // The caption followed the name, whole.
  const std::string seventh = "N7_" + std::string(kNameBytes - 3, 'a');
  ASSERT_TRUE(client.SendAsOneRead("get " + seventh + " Caption", Server().Pid()));
  EXPECT_TRUE(client.ExpectBytes("Caption=" + seventh + "\r\n", 10s));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
  std::cout << "[figures] longest reply after " << kLabels << " labels renamed to " << kNameBytes
            << "-byte names: " << ms << " ms\n";
  EXPECT_LT(ms, 1000);
}

}  // namespace
}  // namespace e2e
