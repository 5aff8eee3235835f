/*
 * Reads from a Peer at a chosen pace and checks its next bytes, and fills the current client's
 * queue while following the server's log. The reading helpers work on the peer's own buffer, so
 * what one leaves there the next one finds. Filling is driven by the log: the sender learns from
 * it both that an instruction arrived and that a reply was refused, since the replies may go to
 * another connection.
 */
#include "harness/Delivery.h"

#include <thread>

#include "harness/Printable.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

::testing::AssertionResult ExpectNext(Peer& peer, const std::string& expected, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string& in = peer.Buffer();
  while (in.size() < expected.size() && !peer.PeerClosed() && Clock::now() < deadline) peer.ReadSome(10ms);
  // A buffer shorter than expected also compares unequal, so a timeout and a wrong text both fail
  // here, with the buffer untouched.
  if (in.compare(0, expected.size(), expected) != 0) {
    return ::testing::AssertionFailure() << "expected " << Printable(expected) << ", received " << Printable(in);
  }
  in.erase(0, expected.size());
  return ::testing::AssertionSuccess();
}

// The byte count is a total for the buffer, not an amount to add: with 100 bytes buffered and 300
// asked for, reading stops once 200 more have come, and the result counts those new bytes alone.
std::size_t ReadAtOwnPace(Peer& peer, std::size_t bytes, std::chrono::milliseconds quiet,
                          std::chrono::milliseconds pause) {
  const std::size_t start = peer.Buffer().size();
  auto lastData = Clock::now();
  while (peer.Buffer().size() < bytes && !peer.PeerClosed() && Clock::now() - lastData < quiet) {
    if (peer.ReadSome(10ms) > 0) lastData = Clock::now();
    std::this_thread::sleep_for(pause);
  }
  return peer.Buffer().size() - start;
}

::testing::AssertionResult FillCurrentClientsQueue(Peer& sender, const std::filesystem::path& logPath,
                                                   const std::string& instruction, int limit, int& sent) {
  const std::string received = "Received: " + instruction;
  std::size_t receipts = 0, refusals = 0;
  LogTail tail(logPath);
  auto count = [&](std::string_view m) {
    if (m == received) ++receipts;
    else if (m == "Server: Send buffer full, try again later") ++refusals;
  };
  // Whatever this first poll counts is the baseline. With 3 refusals counted here, the loop ends
  // on the fourth.
  tail.Poll(count);
  const std::size_t refusedBefore = refusals;
  for (sent = 0; sent < limit && refusals == refusedBefore;) {
    if (auto ok = sender.SendAll(instruction); !ok) return ok;
    // Waiting for one more receipt keeps a single instruction under way, so two are not run
    // together in one read.
    const std::size_t expected = receipts + 1;
    ++sent;
    // The reply follows the receipt within the same event; a refusal shows by
    // the time the next instruction is received, or a moment later.
    if (!PollUntil([&] { tail.Poll(count); }, [&] { return receipts >= expected; }, 10s))
      return ::testing::AssertionFailure() << "instruction " << sent << " not received";
  }
  // The last instruction's refusal may be logged just after its receipt, so it gets up to 2 s more
  // before the result is judged.
  PollUntil([&] { tail.Poll(count); }, [&] { return refusals > refusedBefore; }, 2s);
  if (refusals == refusedBefore)
    return ::testing::AssertionFailure() << "no text refused after " << sent << " instructions";
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
