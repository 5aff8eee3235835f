// A thousand clients connect and leave (a clean close, a reset, a half-close)
// while the first, current client keeps building, reading and destroying a
// widget: every one of its replies arrives exactly, each ended connection is
// logged once (or, when the client was gone before the server took its
// connection, counted as refused: peer gone), and the server's descriptors
// return to where they were.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Stress.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 1000;
// Connections open at once besides the driver; below the listen queue of 5,
// so no connection request is ever turned away.
constexpr int kAtOnce = 3;
constexpr int kChurn = 900;  // the rest are held open together at the end
constexpr int kMinCycles = 20;
constexpr auto kLoadLimit = 60s;

const std::string kUp = "Connection to client with IP 127.0.0.1 is up";
const std::string kDown = "Connection to client is down";
const std::string kGone = "peer gone";

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// What the loading thread did.
struct LoadReport {
  std::array<int, 3> ended{};  // by Peer::Ending
  int noisy = 0;               // clients that sent a line before leaving
  int held = 0;                // clients open at the same time at the end
  int heldDescriptors = -1;    // the server's open descriptors meanwhile
  std::vector<std::string> failures;
  Clock::duration took{};
};

Peer::Ending EndingOf(int client) { return static_cast<Peer::Ending>(client % 3); }

// Connects kClients clients. The first kChurn come and go at most kAtOnce at
// a time; the rest are then held open all together (each group accepted
// before the next connects) and leave at once. Some send a line of one word
// first (logged as a wrong instruction, never answered, so the driver's
// replies stay predictable). Each ends as its number says.
void RunLoad(LoadReport& report, const std::atomic<bool>& stop, const ServerProcess& server) {
  const auto start = Clock::now();
  auto fail = [&](int client, const std::string& what) {
    if (report.failures.size() < 20) report.failures.push_back("client " + std::to_string(client) + ": " + what);
  };
  auto open = [&](int c) -> std::unique_ptr<Peer> {
    auto peer = std::make_unique<Peer>();
    if (auto connected = peer->Connect(); !connected) {
      fail(c, connected.message());
      return nullptr;
    }
    if (c % 4 == 1) {
      if (auto sent = peer->SendAll("noise" + std::to_string(c)); !sent) fail(c, sent.message());
      ++report.noisy;
    }
    return peer;
  };
  auto end = [&](Peer& peer, int c) {
    const Peer::Ending how = EndingOf(c);
    if (auto ended = peer.End(how); !ended) fail(c, std::string(EndingName(how)) + ": " + ended.message());
    ++report.ended[static_cast<std::size_t>(how)];
  };
  auto late = [&](int c) {
    if (Clock::now() - start <= kLoadLimit) return false;
    fail(c, "the load did not finish within " + std::to_string(kLoadLimit.count()) + " s");
    return true;
  };

  for (int next = 0; next < kChurn && !stop && !late(next); next += kAtOnce) {
    std::vector<std::pair<int, std::unique_ptr<Peer>>> batch;
    for (int c = next; c < next + kAtOnce && c < kChurn; ++c) {
      if (auto peer = open(c)) batch.emplace_back(c, std::move(peer));
    }
    for (auto& [c, peer] : batch) end(*peer, c);
  }

  // A client that left before the server took its connection is refused.
  LogTail tail(server.LogPath());
  std::size_t ups = 0, downs = 0, gone = 0;
  auto count = [&](std::string_view m) {
    if (m == kUp) ++ups;
    if (m == kDown) ++downs;
    gone += RefusalsIn(m, kGone);
  };
  if (!PollUntil([&] { tail.Poll(count); }, [&] { return downs + gone >= kChurn; }, 20s)) {
    fail(kChurn, "only " + std::to_string(downs) + " ends logged before the held clients");
  }
  std::vector<std::pair<int, std::unique_ptr<Peer>>> held;
  for (int next = kChurn; next < kClients && !stop && !late(next); next += kAtOnce) {
    int last = std::min(next + kAtOnce, kClients);
    for (int c = next; c < last; ++c) {
      if (auto peer = open(c)) held.emplace_back(c, std::move(peer));
    }
    // The driver's connection is the first "up".
    if (!PollUntil([&] { tail.Poll(count); }, [&] { return ups + gone >= static_cast<std::size_t>(last) + 1; },
                   10s)) {
      fail(last - 1, "not accepted within 10 s");
    }
  }
  report.held = static_cast<int>(held.size());
  report.heldDescriptors = OpenDescriptorCount(server.Pid());
  for (auto& [c, peer] : held) end(*peer, c);
  report.took = Clock::now() - start;
}

// The current client's stream also carries the greeting of every client that
// connects after it; these are counted and skipped, but only as whole texts
// between replies.
::testing::AssertionResult AwaitReply(Peer& peer, const std::string& expected, int& greetings,
                                      std::chrono::milliseconds timeout = 5s) {
  const auto deadline = Clock::now() + timeout;
  std::string& in = peer.Buffer();
  const bool skipGreetings = expected != kGreeting;
  for (;;) {
    while (skipGreetings && in.compare(0, kGreeting.size(), kGreeting) == 0) {
      in.erase(0, kGreeting.size());
      ++greetings;
    }
    const bool partOfGreeting = skipGreetings && !in.empty() && kGreeting.compare(0, in.size(), in) == 0;
    if (!partOfGreeting) {
      if (in.compare(0, expected.size(), expected) == 0) {
        in.erase(0, expected.size());
        return ::testing::AssertionSuccess();
      }
      if (in.size() >= expected.size() || expected.compare(0, in.size(), in) != 0) {
        return ::testing::AssertionFailure() << "expected " << Printable(expected) << " (greetings aside), received "
                                             << Printable(in);
      }
    }
    if (peer.PeerClosed() || Clock::now() >= deadline) {
      return ::testing::AssertionFailure() << "expected " << Printable(expected) << ", received only "
                                           << Printable(in) << (peer.PeerClosed() ? " and the connection closed" : "");
    }
    peer.ReadSome(10ms);
  }
}

// One round of the driver: a widget created, changed, read back, destroyed.
::testing::AssertionResult DriveOnce(Peer& driver, int cycle, int& greetings) {
  const std::string left = std::to_string(10 + cycle % 50);
  const std::string text = "w" + std::to_string(cycle);
  const std::pair<std::string, std::string> steps[] = {
      {"create TEdit {Left=10,Top=10,Width=120,Text=v" + std::to_string(cycle) + "}", "Edit1\r\n"},
      {"set Edit1 {Text=" + text + ",Left=" + left + "}", "OK\r\n"},
      {"get Edit1 Text,Left", "Text=" + text + ",Left=" + left + "\r\n"},
      {"destroy Edit1 {}", "Widget destroyed\r\n"},
  };
  for (const auto& [instruction, reply] : steps) {
    if (auto sent = driver.SendAll(instruction); !sent) return sent;
    if (auto answered = AwaitReply(driver, reply, greetings); !answered) {
      return answered << " after " << Printable(instruction) << " in cycle " << cycle;
    }
  }
  return ::testing::AssertionSuccess();
}

using Load = ServerTest;

TEST_F(Load, ThousandClientsComeAndGoWhileTheFirstKeepsWorking) {
  Peer driver;
  ASSERT_TRUE(driver.Connect());
  int greetings = 0;
  ASSERT_TRUE(AwaitReply(driver, kGreeting, greetings));
  ASSERT_EQ(greetings, 0);

  // A first round loads whatever the widgets need, so the baseline below is
  // that of a server at work.
  ASSERT_TRUE(DriveOnce(driver, 0, greetings));
  std::this_thread::sleep_for(300ms);
  const int baseline = OpenDescriptorCount(Server().Pid());
  ASSERT_GT(baseline, 0);

  LoadReport report;
  std::atomic<bool> stop{false};
  std::atomic<bool> loadDone{false};
  std::thread loader([&] {
    RunLoad(report, stop, Server());
    loadDone = true;
  });
  struct JoinAtEnd {
    std::thread& thread;
    std::atomic<bool>& stop;
    ~JoinAtEnd() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{loader, stop};

  int cycles = 0;
  int peakDescriptors = baseline;
  const auto start = Clock::now();
  while (!loadDone || cycles < kMinCycles) {
    ASSERT_TRUE(DriveOnce(driver, ++cycles, greetings));
    peakDescriptors = std::max(peakDescriptors, OpenDescriptorCount(Server().Pid()));
  }
  loader.join();
  const auto drivingTook = Clock::now() - start;
  for (const auto& failure : report.failures) ADD_FAILURE() << failure;

  // Every client's end is logged once.
  LogTail tail(Server().LogPath());
  std::size_t ups = 0, downs = 0, emptyReceived = 0, gone = 0;
  std::vector<std::string> endpointErrors;
  auto count = [&](std::string_view m) {
    if (m == kUp) ++ups;
    else if (m == kDown) ++downs;
    else if (m == "Received: ") ++emptyReceived;
    else if (m.rfind("Server: ", 0) == 0) endpointErrors.emplace_back(m);
    else if (std::size_t refused = RefusalsIn(m, kGone)) gone += refused;
    else if (m.rfind("Connection from IP ", 0) == 0) endpointErrors.emplace_back(m);
  };
  const auto settleStart = Clock::now();
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return downs + gone >= kClients; }, 20s))
      << downs << " of " << kClients << " ends logged, " << gone << " refused";
  std::this_thread::sleep_for(200ms);
  tail.Poll(count);
  const std::size_t accepted = static_cast<std::size_t>(kClients) - gone;
  EXPECT_EQ(downs, accepted);
  EXPECT_EQ(ups, accepted + 1);
  // Each accepted connection's last read is the empty instruction.
  EXPECT_GE(emptyReceived, accepted);

  // A reset may show as a failed read; nothing else goes wrong at the endpoint.
  std::size_t resetReads = 0;
  for (const auto& e : endpointErrors) {
    if (e == "Server: Get error [104]: Connection reset by peer")
      ++resetReads;
    else
      ADD_FAILURE() << "unexpected endpoint error: " << Printable(e);
  }
  EXPECT_LE(resetReads, static_cast<std::size_t>(report.ended[static_cast<std::size_t>(Peer::Ending::Reset)]));

  // Every accepted connection held one descriptor, and no more.
  EXPECT_EQ(report.heldDescriptors, baseline + report.held)
      << "open descriptors with " << report.held << " clients connected at once";

  // The greeting of every other client went to the driver, whole.
  driver.ReadUntilQuiet(300ms);
  std::string& rest = driver.Buffer();
  while (rest.compare(0, kGreeting.size(), kGreeting) == 0) {
    rest.erase(0, kGreeting.size());
    ++greetings;
  }
  EXPECT_EQ(rest, "") << "bytes beyond the greetings: " << Printable(rest);
  EXPECT_EQ(greetings, static_cast<int>(accepted));

  // The descriptors of the closed connections are all given back.
  int after = -1;
  PollUntil([&] { after = OpenDescriptorCount(Server().Pid()); }, [&] { return after == baseline; }, 5s);
  const auto settleTook = Clock::now() - settleStart;
  EXPECT_EQ(after, baseline) << "open descriptors: " << baseline << " before the load, " << after << " after it";

  // And the server still answers.
  ASSERT_TRUE(Server().IsRunning());
  EXPECT_TRUE(DriveOnce(driver, ++cycles, greetings));
  EXPECT_EQ(driver.ReadSome(300ms), 0u) << Printable(driver.Buffer());

  std::cout << "[figures] clients " << kClients << " (clean " << report.ended[0] << ", reset " << report.ended[1]
            << ", half-close " << report.ended[2] << ", with a line first " << report.noisy << ", " << report.held
            << " of them open at once at the end) in "
            << Ms(report.took) << " ms; driver cycles " << cycles << " (" << 4 * cycles << " round trips) in "
            << Ms(drivingTook) << " ms; log: up " << ups << ", down " << downs << ", refused as gone " << gone
            << ", failed reads after a reset "
            << resetReads << "; descriptors: baseline " << baseline << ", peak " << peakDescriptors << ", with "
            << report.held << " held " << report.heldDescriptors << ", after "
            << after << " (settled in " << Ms(settleTook) << " ms)\n";
  RecordProperty("fd_baseline", baseline);
  RecordProperty("fd_after", after);
  RecordProperty("fd_peak", peakDescriptors);
}

}  // namespace
}  // namespace e2e
