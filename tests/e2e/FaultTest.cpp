// Faults around the connections: the server runs out of descriptors, the
// current client resets while replies are on their way to it, and quit comes
// while the current client cannot take any more. The server reports what the
// endpoint rules say, keeps serving, and ends cleanly when asked.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/Stress.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kUp = "Connection to client with IP 127.0.0.1 is up";
const std::string kDown = "Connection to client is down";
const std::string kSyncInstruction = "get Form1 Name";
const std::string kSyncReply = "Name=Form1\r\n";
const std::string kCaption(1000, 'x');
const std::string kLongReply = "Caption=" + kCaption + "\r\n";

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// Reads until the buffer holds `expected` after texts of `skippable` only;
// takes all of it.
::testing::AssertionResult AwaitAfter(Peer& peer, const std::string& expected,
                                      const std::vector<std::string>& skippable,
                                      std::chrono::milliseconds timeout = 5s) {
  const auto deadline = Clock::now() + timeout;
  std::string& in = peer.Buffer();
  for (;;) {
    std::size_t at = 0;
    for (bool skipped = true; skipped;) {
      skipped = false;
      for (const auto& s : skippable) {
        if (in.compare(at, s.size(), s) == 0) {
          at += s.size();
          skipped = true;
        }
      }
    }
    if (in.compare(at, expected.size(), expected) == 0) {
      in.erase(0, at + expected.size());
      return ::testing::AssertionSuccess();
    }
    const bool incomplete = in.size() - at < expected.size() && expected.compare(0, in.size() - at, in, at) == 0;
    const bool partOfSkippable = std::any_of(skippable.begin(), skippable.end(), [&](const std::string& s) {
      return in.size() - at < s.size() && s.compare(0, in.size() - at, in, at) == 0;
    });
    if (!incomplete && !partOfSkippable) {
      return ::testing::AssertionFailure() << "expected " << Printable(expected) << ", received " << Printable(in);
    }
    if (peer.PeerClosed() || Clock::now() >= deadline) {
      return ::testing::AssertionFailure() << "expected " << Printable(expected) << ", received only " << Printable(in)
                                           << (peer.PeerClosed() ? " and the connection closed" : "");
    }
    peer.ReadSome(10ms);
  }
}

// Runs out of descriptors: the server is started with a small limit on open
// files, the hard one too, since the server raises its soft limit to the
// hard one.
class DescriptorLimit : public ::testing::Test {
 protected:
  static constexpr rlim_t kLimit = 32;

  void SetUp() override {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    server_ = std::make_unique<ServerProcess>(std::filesystem::path(), std::vector<std::string>(),
                                              std::min<rlim_t>(kLimit, saved.rlim_max));
    ASSERT_TRUE(server_->WaitUntilListening());
  }

  void TearDown() override {
    if (!server_ || !HasFailure()) return;
    server_->KeepFiles();
    if (server_->IsRunning()) Screenshot(server_->FilesDir() / "screen.png");
    server_->Describe(std::cerr);
  }

  std::unique_ptr<ServerProcess> server_;
};

TEST_F(DescriptorLimit, ConnectionsBeyondTheLimitAreRefusedOneByOneAndServingGoesOn) {
  const std::string refusal = "Server: Error on accept [24]: Too many open files";
  Peer driver;
  ASSERT_TRUE(driver.Connect());
  ASSERT_TRUE(AwaitAfter(driver, kGreeting, {}));
  ASSERT_TRUE(driver.SendAll(kSyncInstruction));
  ASSERT_TRUE(AwaitAfter(driver, kSyncReply, {}));
  const int baseline = OpenDescriptorCount(server_->Pid());
  ASSERT_GT(baseline, 0);

  LogTail tail(server_->LogPath());
  std::size_t ups = 0, downs = 0, refusals = 0;
  std::vector<std::string> otherErrors;
  auto count = [&](std::string_view m) {
    if (m == kUp) ++ups;
    else if (m == kDown) ++downs;
    else if (m == refusal) ++refusals;
    else if (m == "Server: Get error [104]: Connection reset by peer") return;  // the clients that leave by a reset
    else if (m.rfind("Server: ", 0) == 0) otherErrors.emplace_back(m);
  };
  tail.Poll(count);
  ups = 0;

  // One at a time, each either accepted or refused before the next comes.
  constexpr int kExtra = 40;
  std::vector<std::unique_ptr<Peer>> accepted;
  int refusedSeen = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kExtra; ++i) {
    auto peer = std::make_unique<Peer>();
    ASSERT_TRUE(peer->Connect()) << "client " << i;
    const std::size_t before = ups + refusals;
    ASSERT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return ups + refusals > before; }, 5s))
        << "client " << i << " neither accepted nor refused";
    if (ups + refusals > before + 1) FAIL() << "one connection, two outcomes, at client " << i;
    if (refusals > static_cast<std::size_t>(refusedSeen)) {
      ++refusedSeen;
      // A refused connection is closed by the server at once.
      const auto deadline = Clock::now() + 3s;
      while (!peer->PeerClosed() && Clock::now() < deadline) peer->ReadSome(50ms);
      EXPECT_TRUE(peer->PeerClosed()) << "refused client " << i << " is still connected";
      EXPECT_EQ(peer->Buffer(), "") << "refused client " << i;
    } else {
      accepted.push_back(std::move(peer));
    }
  }
  const auto limitTook = Clock::now() - start;
  const int atLimit = OpenDescriptorCount(server_->Pid());
  EXPECT_GT(refusals, 0u) << "the limit was never reached";
  EXPECT_GT(accepted.size(), 0u);
  // Each accepted connection holds one descriptor; a refused one none.
  EXPECT_EQ(atLimit, baseline + static_cast<int>(accepted.size()));

  // At the limit the current client is still served; the accepted ones'
  // greetings came first.
  ASSERT_TRUE(driver.SendAll(kSyncInstruction));
  EXPECT_TRUE(AwaitAfter(driver, kSyncReply, {kGreeting}));

  // When they leave, the descriptors come back and new clients are accepted.
  const std::size_t held = accepted.size();
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    EXPECT_TRUE(accepted[i]->End(static_cast<Peer::Ending>(i % 3)));
  }
  accepted.clear();
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return downs >= held; }, 10s))
      << downs << " of " << held << " ends logged";
  int after = -1;
  PollUntil([&] { after = OpenDescriptorCount(server_->Pid()); }, [&] { return after == baseline; }, 5s);
  EXPECT_EQ(after, baseline);

  Peer late;
  ASSERT_TRUE(late.Connect());
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return ups > held; }, 5s)) << "a new client is not accepted";
  ASSERT_TRUE(late.SendAll(kSyncInstruction));
  EXPECT_TRUE(AwaitAfter(driver, kSyncReply, {kGreeting}));
  for (const auto& e : otherErrors) ADD_FAILURE() << "unexpected endpoint error: " << Printable(e);
  EXPECT_TRUE(server_->IsRunning());

  std::cout << "[figures] descriptor limit " << kLimit << ": baseline " << baseline << ", accepted " << held
            << ", refused " << refusals << " of " << kExtra << " in " << Ms(limitTook) << " ms, at the limit "
            << atLimit << ", after " << after << "\n";
}

using Fault = ServerTest;

// The current client resets while the other client's instructions keep
// sending it replies: the failed writes and reads are only logged, the
// connection ends once, and the other client becomes current.
TEST_F(Fault, CurrentClientResetsWhileRepliesAreOnTheirWay) {
  Peer first, second;
  ASSERT_TRUE(first.Connect());
  ASSERT_TRUE(AwaitAfter(first, kGreeting, {}));
  ASSERT_TRUE(first.SendAll("create TLabel {Caption=" + kCaption + ",Left=10,Top=10,Visible=0}"));
  ASSERT_TRUE(AwaitAfter(first, "Label1\r\n", {}));
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(AwaitAfter(first, kGreeting, {}));

  LogTail tail(server_->LogPath());
  std::size_t downs = 0;
  std::vector<std::string> errors;
  auto count = [&](std::string_view m) {
    if (m == kDown) ++downs;
    else if (m.rfind("Server: ", 0) == 0) errors.emplace_back(m);
  };
  for (int i = 0; i < 300; ++i) {
    if (i == 100) {
      ASSERT_TRUE(first.End(Peer::Ending::Reset));
    }
    ASSERT_TRUE(second.SendAll("get Label1 Caption"));
    std::this_thread::sleep_for(1ms);
  }
  // Once the first is gone, the second gets the replies.
  const auto deadline = Clock::now() + 10s;
  bool answered = false;
  while (!answered && Clock::now() < deadline) {
    ASSERT_TRUE(second.SendAll(kSyncInstruction));
    answered = static_cast<bool>(AwaitAfter(second, kSyncReply, {kLongReply}, 300ms));
  }
  ASSERT_TRUE(answered) << "the second client never became current; received " << Printable(second.Buffer());
  PollUntil([&] { tail.Poll(count); }, [&] { return downs >= 1; }, 5s);
  std::this_thread::sleep_for(300ms);
  tail.Poll(count);
  EXPECT_EQ(downs, 1u) << "the reset connection must end exactly once";

  const std::vector<std::string> allowed = {"Server: Send error [", "Server: Get error [",
                                            "Server: Can't send when not connected",
                                            "Server: Send buffer full, try again later"};
  for (const auto& e : errors) {
    EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) { return e.rfind(a, 0) == 0; }))
        << "unexpected endpoint error: " << Printable(e);
  }
  EXPECT_TRUE(Server().IsRunning());
  second.ReadUntilQuiet(300ms);
  second.Buffer().clear();
  ASSERT_TRUE(second.SendAll("get Label1 Left"));
  EXPECT_TRUE(AwaitAfter(second, "Left=10\r\n", {}));
  std::cout << "[figures] reset of the current client: " << errors.size() << " endpoint errors logged, e.g. "
            << (errors.empty() ? std::string("none") : Printable(errors.front())) << "\n";
}

// quit while the current client's connection and queue are full: its answer
// and the farewell never reach it, and the server still closes every
// connection and ends (once the queue has had its 2 seconds).
TEST_F(Fault, QuitWhileTheCurrentClientCannotTakeMore) {
  Peer reader, other;
  ASSERT_TRUE(reader.Connect(5s, 4096));
  ASSERT_TRUE(AwaitAfter(reader, kGreeting, {}));
  // Long replies, so that a few hundred fill the reader's 32 MiB queue.
  ASSERT_TRUE(reader.SendAsOneRead("create TLabel {Caption=" + std::string(60000, 'x') + ",Left=10,Top=10,Visible=0}",
                                   Server().Pid()));
  ASSERT_TRUE(AwaitAfter(reader, "Label1\r\n", {}));
  ASSERT_TRUE(other.Connect());

  LogTail tail(server_->LogPath());
  std::size_t full = 0;
  auto count = [&](std::string_view m) { full += m == "Server: Send buffer full, try again later"; };
  const auto deadline = Clock::now() + 20s;
  while (full == 0 && Clock::now() < deadline) {
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(other.SendAll("get Label1 Caption"));
      std::this_thread::sleep_for(200us);
    }
    tail.Poll(count);
  }
  ASSERT_GT(full, 0u) << "the reader's connection never filled";

  ASSERT_TRUE(other.SendAll("quit"));
  const auto quitAt = Clock::now();
  auto status = Server().WaitForExit(10s);
  ASSERT_TRUE(status) << "the server still runs after quit";
  const auto exitTook = Clock::now() - quitAt;
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  EXPECT_TRUE(other.End(Peer::Ending::HalfClose)) << "the other client's connection was not closed";

  // The reader gets what had fitted, then the end of the connection.
  reader.ReadUntilQuiet(1s);
  EXPECT_TRUE(reader.PeerClosed()) << "the reader's connection was not closed";
  const auto messages = Server().Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Server deactivated"), messages.end());
  std::cout << "[figures] quit with a full current client: exit after " << Ms(exitTook) << " ms; reader had "
            << reader.Buffer().size() << " bytes waiting\n";
}

}  // namespace
}  // namespace e2e
