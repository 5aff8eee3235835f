/*
 * Provides the checks and input steps that tests build on: a request with its full answer, real
 * mouse and key input, and a decoder for the server's lists. Exchange sends and then leaves the
 * judging to ReceivesExactly, which drains the client's buffer through ReadFor; bytes left unread
 * by an earlier step therefore count towards the next check. Clicks and keys go through xdotool
 * processes, not through the client's connection.
 */
#include "harness/Exchange.h"

#include <algorithm>

#include "harness/Printable.h"
#include "harness/Subprocess.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSlice = 20ms;

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// white space, splitting UTF-8 text.
bool IsWhiteSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

::testing::AssertionResult ReceivesExactly(Client& client, std::string_view expected, std::chrono::milliseconds window,
                                           std::chrono::milliseconds settle) {
  std::string got;
  if (expected.empty()) {
    got = client.ReadFor(window);
  } else {
    const auto deadline = Clock::now() + window;
    while (got.size() < expected.size() && !client.PeerClosed() && Clock::now() < deadline) {
      // Short slices let the loop notice soon that enough bytes have come, as ReadFor uses up its
      // whole window unless the connection closes.
      got += client.ReadFor(kSlice);
    }
    got += client.ReadFor(settle);
  }
  if (got == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "expected exactly " << Printable(expected) << ", received "
                                               << Printable(got);
  if (client.PeerClosed()) failure << " and then the connection closed";
  return failure;
}

::testing::AssertionResult Exchange(Client& client, std::string_view instruction, std::string_view expected,
                                    std::chrono::milliseconds window, std::chrono::milliseconds settle) {
  if (auto sent = client.Send(instruction); !sent) return sent;
  auto received = ReceivesExactly(client, expected, window, settle);
  if (!received) received << " (after " << Printable(instruction) << ")";
  return received;
}

::testing::AssertionResult ClickInForm(int x, int y, int clicks) {
  // Not "mousemove --sync": while the server keeps its X connection the pointer
  // stays where the last click left it, and a synchronous move to the point it
  // already stands on waits for a motion that never comes. The X server handles
  // the fake motion and the button events in the order they were sent, so the
  // press lands at the new position all the same.
  const std::vector<std::string> argv = {"xdotool", "mousemove", std::to_string(kFormLeft + x),
                                         std::to_string(kFormTop + y), "sleep", "0.05", "click", "--repeat",
                                         std::to_string(clicks), "--delay", "100", "1"};
  // One xdotool process runs the move, the pause and the clicks in turn. ClickInForm(10, 20) moves
  // to 692,135 on the screen.
  CommandResult r = RunCommand(argv, 5s);
  if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "xdotool click at " << kFormLeft + x << "," << kFormTop + y;
  if (r.timedOut) return failure << " timed out";
  return failure << " exited with " << r.exitCode;
}

::testing::AssertionResult PressKey(const std::string& key) {
  CommandResult r = RunCommand({"xdotool", "key", key}, 5s);
  if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xdotool key " << key << (r.timedOut ? " timed out" : " failed");
}

std::size_t CountOf(const std::vector<std::string>& messages, const std::string& message) {
  return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
}

std::vector<std::string> DecodeCommaText(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool first = true;
  auto skipWhite = [&] {
    while (i < n && IsWhiteSpace(text[i])) ++i;
  };
  while (i < n) {
    // The comma is consumed here, at the start of the next item, and not after the item before it.
    // For "," the first pass therefore adds an empty item without moving, and the second skips the
    // comma, meets the end and adds another.
    if (!first && text[i] == ',') ++i;
    skipWhite();
    // Text that ends after a separating comma has one more empty item, so "a," gives "a" and "".
    // Text of nothing but blanks gets here with first still true and gives no items.
    if (i >= n) {
      if (!first) items.emplace_back();
    } else if (text[i] == '"') {
      std::string item;
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote inside the item; a single one ends it. A missing
          // closing quote is accepted, and the item then runs to the end of the text.
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      items.push_back(std::move(item));
    } else {
      std::size_t start = i;
      while (i < n && text[i] != ',' && !IsWhiteSpace(text[i])) ++i;
      items.emplace_back(text.substr(start, i - start));
    }
    // Blanks after an item go now, so that "a " ends the loop with one item instead of reaching
    // the end-of-text branch and gaining an empty one.
    skipWhite();
    first = false;
  }
  return items;
}

}  // namespace e2e
