// Garbage on the wire: random bytes, NULs, huge tokens, unbalanced braces and
// quotes, reads of the largest size and sends of a mebibyte, from the current
// client, from clients that reset in the middle and from several at once. The
// server stays up, answers only with its own replies, shows no error box, and
// answers the next well-formed instruction exactly.
//
// The garbage never holds the words that reach a widget's properties (the main
// window's name, "create") or the bare word that closes the server: an
// instruction that fails inside a property step rightly shows the error box,
// which is not what is tested here.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Stress.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLargestRead = 262'144;
constexpr std::size_t kMebibyte = 1 << 20;
constexpr unsigned kSeed = 20251221;

const std::string kSyncInstruction = "get Form1 Name";
const std::string kSyncReply = "Name=Form1\r\n";
// The only texts garbage may draw from the server, the greeting of other
// clients (which goes to the current one) and the answer to the instruction
// that waits for the garbage to be handled. The greeting is spelled out: the
// harness's kGreeting lives in another file and may not be built yet while
// this list is.
const std::vector<std::string> kAllowedReplies = {"Unsupported command\r\n", "Error: Widget name not found\r\n",
                                                  "Unregistered component\r\n", "Tobrel Ready\r\n", kSyncReply};

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// Breaks every occurrence of the words that would reach a property step or
// close the server.
std::string Defused(std::string text) {
  for (const char* word : {"Form1", "create", "quit"}) {
    const std::string w(word);
    for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) text[at] = '#';
  }
  return text;
}

class Bytes {
 public:
  explicit Bytes(unsigned seed) : engine_(seed) {}
  // Any byte values.
  std::string Random(std::size_t size) {
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(Byte(0, 255));
    return Defused(std::move(s));
  }
  // No byte of value 0x20 or less: nothing to trim, no blank to split at.
  std::string Solid(std::size_t size) {
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(Byte(0x21, 255));
    return Defused(std::move(s));
  }
  // Mostly the characters the tokenizer cares about.
  std::string Structural(std::size_t size) {
    static const char kChars[] = "{}\" {}\"  ,=.ab\0\r\n\t";
    std::string s(size, '\0');
    for (auto& c : s) c = kChars[Byte(0, sizeof kChars - 2)];
    return Defused(std::move(s));
  }
  std::size_t Size(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(engine_);
  }

 private:
  unsigned Byte(unsigned low, unsigned high) { return std::uniform_int_distribution<unsigned>(low, high)(engine_); }
  std::mt19937 engine_;
};

// Splits a stream into the allowed replies; the rest, from where it stops
// making sense, is returned.
std::string NotAllowed(std::string_view stream, std::size_t& replies) {
  std::size_t at = 0;
  while (at < stream.size()) {
    auto match = std::find_if(kAllowedReplies.begin(), kAllowedReplies.end(),
                              [&](const std::string& r) { return stream.substr(at, r.size()) == r; });
    if (match == kAllowedReplies.end()) return std::string(stream.substr(at));
    at += match->size();
    ++replies;
  }
  return "";
}

class Garbage : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(current_.Connect());
    const auto deadline = Clock::now() + 5s;
    while (current_.Buffer().size() < kGreeting.size() && Clock::now() < deadline) current_.ReadSome(10ms);
    ASSERT_EQ(current_.Buffer(), kGreeting);
    current_.Buffer().clear();
  }

  // Waits until everything sent so far has been handled: asks for the main
  // window's name until the answer comes (an attempt that arrives together
  // with the tail of the garbage is one more piece of garbage). Everything
  // the current client received on the way must be the server's own replies.
  ::testing::AssertionResult Sync(const std::string& after) {
    const auto deadline = Clock::now() + 20s;
    std::string& in = current_.Buffer();
    while (Clock::now() < deadline) {
      if (auto sent = current_.SendAll(kSyncInstruction); !sent) return sent << " (sync after " << after << ")";
      const auto attemptEnd = Clock::now() + 300ms;
      while (in.find(kSyncReply) == std::string::npos && Clock::now() < attemptEnd && !current_.PeerClosed()) {
        current_.ReadSome(10ms);
      }
      std::size_t at = in.find(kSyncReply);
      if (at == std::string::npos) {
        if (current_.PeerClosed()) break;
        continue;
      }
      ++syncs_;
      std::string seen = in.substr(0, at + kSyncReply.size());
      in.erase(0, at + kSyncReply.size());
      if (std::string rest = NotAllowed(seen, replies_); !rest.empty()) {
        return ::testing::AssertionFailure() << "after " << after << " the server sent " << Printable(rest);
      }
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no answer to " << kSyncInstruction << " after " << after
                                         << (current_.PeerClosed() ? "; the connection closed" : "")
                                         << "; received " << Printable(in);
  }

  // The server is up, shows no error box and answers well-formed instructions
  // exactly, with nothing else in between.
  void ExpectServing() {
    ASSERT_TRUE(Server().IsRunning());
    EXPECT_FALSE(FindWindow("^tobrel$", 0ms)) << "an error box is open";
    current_.ReadUntilQuiet(300ms);
    std::string stray;
    stray.swap(current_.Buffer());
    EXPECT_EQ(NotAllowed(stray, replies_), "");
    const std::pair<std::string, std::string> probes[] = {
        {"create TButton {Caption=Probe,Left=10,Top=10}", "Button1\r\n"},
        {"get Button1 Caption,Left", "Caption=Probe,Left=10\r\n"},
        {"destroy Button1 {}", "Widget destroyed\r\n"},
    };
    for (const auto& [instruction, reply] : probes) {
      ASSERT_TRUE(current_.SendAll(instruction));
      const auto deadline = Clock::now() + 5s;
      while (current_.Buffer().size() < reply.size() && Clock::now() < deadline) current_.ReadSome(10ms);
      current_.ReadSome(150ms);
      EXPECT_EQ(current_.Buffer(), reply) << "after " << instruction;
      current_.Buffer().clear();
    }
  }

  // The log of a failed test is kept in its directory; only its end is shown,
  // since garbage makes it megabytes long.
  void TearDown() override {
    if (!server_ || !HasFailure()) return;
    server_->KeepFiles();
    if (server_->IsRunning()) Screenshot(server_->FilesDir() / "screen.png");
    const std::string log = server_->LogText();
    std::cerr << "[e2e] server work dir: " << server_->WorkDir() << "\n[e2e] log (" << log.size()
              << " bytes), its end: " << Printable(log.substr(log.size() > 4000 ? log.size() - 4000 : 0)) << "\n"
              << "[e2e] stdout: " << Printable(server_->StdoutText()) << "\n"
              << "[e2e] stderr: " << Printable(server_->StderrText()) << "\n";
  }

  Peer current_;
  std::size_t syncs_ = 0;
  std::size_t replies_ = 0;  // allowed replies seen, sync answers included
};

struct Piece {
  std::string label;
  std::string bytes;
};

std::vector<Piece> CraftedPieces() {
  const std::string hugeName(200'000, 'n');
  return {
      {"NULs only", std::string(10'000, '\0')},
      {"NULs between words", std::string("\0a\0 b\0 c\0", 9)},
      {"CR LF only", [] {
         std::string s;
         for (int i = 0; i < 50'000; ++i) s += "\r\n";
         return s;
       }()},
      {"control bytes as separators", "get\tButton1\tCaption"},
      {"huge command word", std::string(250'000, 'A') + " b c"},
      {"huge widget token", "get " + hugeName + " Caption"},
      {"huge widget token to destroy", "destroy " + hugeName + " {}"},
      {"huge property token", "set NoSuch {" + std::string(200'000, 'p') + "}"},
      {"one token of the largest read", std::string(kLargestRead, 'T')},
      {"opening braces", "{{{{{{{{{{ a b c"},
      {"closing braces", "}}}}}}}}}} a b"},
      {"brace never closed", "get {NoSuch Caption"},
      {"braces around every token", "{get} {NoSuch} {Caption}"},
      {"empty braced tokens", "set {} {}"},
      {"quote never closed", "get \"NoSuch Caption"},
      {"quotes only", std::string(1000, '"')},
      {"quotes and braces crossed", "destroy \"{x\" }y{ \"z}\""},
      {"unknown class", "create TNoSuch {Caption=x"},
      {"class in quotes", std::string("cr") + "eate \"TButton\" {}"},
      {"commands in other letter case", "GET NoSuch Caption"},
      {"bytes above 127", "\xff\xfe\xfd \x80\x81 \xc3\xa9"},
      {"property list of commas", "set NoSuch ,,,,,,,,,,,,,"},
      {"nested equals and dots", "get NoSuch a.b.c=d=e"},
  };
}

TEST_F(Garbage, CraftedPiecesGetOnlyTheServersOwnReplies) {
  for (const auto& piece : CraftedPieces()) {
    SCOPED_TRACE(piece.label);
    ASSERT_TRUE(current_.SendAll(piece.bytes));
    ASSERT_TRUE(Sync(piece.label));
  }
  ExpectServing();
}

TEST_F(Garbage, RandomBytesInManySizes) {
  Bytes bytes(kSeed);
  std::size_t sent = 0;
  const auto start = Clock::now();
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 20; ++i) {
      std::string piece;
      switch ((round + i) % 3) {
        case 0: piece = bytes.Random(bytes.Size(1, 4096)); break;
        case 1: piece = bytes.Structural(bytes.Size(1, 4096)); break;
        case 2: piece = bytes.Random(bytes.Size(30'000, 120'000)); break;
      }
      ASSERT_TRUE(current_.SendAll(piece));
      sent += piece.size();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(Sync("round " + std::to_string(round) + " (seed " + std::to_string(kSeed) + ")"));
  }
  ExpectServing();
  std::cout << "[figures] random garbage: " << sent << " bytes in 400 pieces, " << replies_
            << " replies (sync answers included), " << Ms(Clock::now() - start) << " ms\n";
}

// A large send is read in pieces of at most 262,144 bytes, each one
// instruction; none is lost or repeated.
struct LargeCase {
  std::string label;
  std::size_t size;
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.label; }

class LargeSend : public Garbage, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeSend, IsReadAsSeveralInstructionsOfTheLargestReadAtMost) {
  const LargeCase& c = GetParam();
  Bytes bytes(kSeed + static_cast<unsigned>(c.size));
  const std::string text = bytes.Solid(c.size);
  LogTail tail(Server().LogPath());
  tail.Poll([](std::string_view) {});  // only what follows counts

  ASSERT_TRUE(current_.SendAll(text));
  std::vector<std::size_t> pieces;
  std::size_t total = 0;
  auto count = [&](std::string_view m) {
    if (m.rfind("Received: ", 0) != 0) return;
    pieces.push_back(m.size() - 10);
    total += pieces.back();
  };
  ASSERT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return total >= text.size(); }, 20s))
      << total << " of " << text.size() << " bytes logged as received";
  ASSERT_TRUE(Sync(c.label));
  tail.Poll(count);

  // The sync instruction is the last piece.
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.back(), kSyncInstruction.size());
  pieces.pop_back();
  total -= kSyncInstruction.size();
  EXPECT_EQ(total, text.size()) << "bytes lost or repeated";
  EXPECT_GE(pieces.size(), (text.size() + kLargestRead - 1) / kLargestRead);
  for (std::size_t size : pieces) EXPECT_LE(size, kLargestRead);
  ExpectServing();
  std::cout << "[figures] " << c.label << ": " << text.size() << " bytes read as " << pieces.size()
            << " instructions, largest " << *std::max_element(pieces.begin(), pieces.end()) << " bytes\n";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeSend,
                         ::testing::Values(LargeCase{"LargestRead", kLargestRead},
                                           LargeCase{"OneMoreThanTheLargestRead", kLargestRead + 1},
                                           LargeCase{"OneMebibyte", kMebibyte},
                                           LargeCase{"FourMebibytesAndABit", 4 * kMebibyte + 17}),
                         [](const auto& info) { return info.param.label; });

TEST_F(Garbage, MebibyteOfRandomBytesInOneSend) {
  Bytes bytes(kSeed + 1);
  ASSERT_TRUE(current_.SendAll(bytes.Random(kMebibyte)));
  ASSERT_TRUE(Sync("a mebibyte of random bytes"));
  ExpectServing();
}

// Clients that send a lot and reset before the server has read it all: the
// failed read is only logged, and the unread rest is gone with the connection.
TEST_F(Garbage, ClientsResetWithMuchUnread) {
  Bytes bytes(kSeed + 2);
  LogTail tail(Server().LogPath());
  std::size_t downs = 0;
  for (int i = 0; i < 10; ++i) {
    Peer sender;
    ASSERT_TRUE(sender.Connect());
    ASSERT_TRUE(sender.SendAll(bytes.Random(kMebibyte)));
    ASSERT_TRUE(sender.End(Peer::Ending::Reset));
    EXPECT_TRUE(PollUntil([&] { tail.Poll([&](std::string_view m) { downs += m == "Connection to client is down"; }); },
                          [&] { return downs > static_cast<std::size_t>(i); }, 10s))
        << "connection " << i + 1 << " not logged as down";
  }
  ASSERT_TRUE(Sync("resets with unread data"));
  ExpectServing();
}

// Several clients pour garbage in at once and leave in different ways; the
// replies all go to the current client.
TEST_F(Garbage, SeveralClientsAtOnce) {
  constexpr int kSenders = 4;
  std::vector<std::string> failures(kSenders);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([s, &failures] {
      Bytes bytes(kSeed + 10 + static_cast<unsigned>(s));
      for (int round = 0; round < 10 && failures[s].empty(); ++round) {
        Peer sender;
        if (auto connected = sender.Connect(); !connected) {
          failures[s] = connected.message();
          break;
        }
        for (int i = 0; i < 10; ++i) {
          std::string piece = i % 2 ? bytes.Structural(bytes.Size(1, 2000)) : bytes.Random(bytes.Size(1, 100'000));
          if (auto sent = sender.SendAll(piece); !sent) {
            failures[s] = sent.message();
            break;
          }
        }
        // A half-close waits for the server to have read everything.
        const auto how = static_cast<Peer::Ending>((s + round) % 3);
        if (auto ended = sender.End(how, 20s); !ended) failures[s] = std::string(EndingName(how)) + ": " + ended.message();
      }
    });
  }
  for (auto& t : senders) t.join();
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(failures[s], "") << "sender " << s;
  // A sender whose garbage all fit in the system's buffers may have left
  // before the server took its connection: that one is refused, peer gone.
  LogTail tail(Server().LogPath());
  std::size_t downs = 0, gone = 0;
  auto count = [&](std::string_view m) {
    downs += m == "Connection to client is down";
    gone += RefusalsIn(m, "peer gone");
  };
  EXPECT_TRUE(PollUntil([&] { tail.Poll(count); }, [&] { return downs + gone >= kSenders * 10; }, 20s))
      << downs << " of " << kSenders * 10 << " connections logged as down, " << gone << " refused";
  ASSERT_TRUE(Sync("garbage from several clients"));
  ExpectServing();
}

}  // namespace
}  // namespace e2e
