// Replays every session block of docs/protocol.md against the real server,
// each block with a fresh server of its own, so that the document cannot say
// what the server does not do. After every action the bytes each client
// receives must be exactly those the block lists (nothing listed: nothing
// arrives), and the log lines the block shows must stand in the log in order.
//
// The document is found through TOBREL_PROTOCOL_DOC, else at the path built in.

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SessionScript.h"
#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

namespace docs {
namespace {

using namespace std::chrono_literals;
using e2e::Printable;

std::string DocumentPath() {
  if (const char* path = std::getenv("TOBREL_PROTOCOL_DOC"); path && *path) return path;
  return TOBREL_PROTOCOL_DOC;
}

// The blocks, read once; a document that cannot be read or parsed leaves
// none and the reason, which the test DocumentParses reports.
struct Loaded {
  std::vector<SessionBlock> blocks;
  std::string error;
};

const Loaded& Document() {
  static const Loaded loaded = [] {
    Loaded result;
    std::ifstream in(DocumentPath(), std::ios::binary);
    if (!in) {
      result.error = "cannot read " + DocumentPath();
      return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
      result.blocks = ParseSessions(text.str());
    } catch (const FormatError& error) {
      result.error = DocumentPath() + ": " + error.what();
    }
    return result;
  }();
  return loaded;
}

TEST(ProtocolDocument, DocumentParses) {
  const Loaded& document = Document();
  ASSERT_EQ(document.error, "");
  // A parser that silently skipped blocks would let the document say anything.
  // (docs/protocol.md holds at least 10, docs/json-protocol.md at least 2.)
  const std::size_t known = DocumentPath() == TOBREL_PROTOCOL_DOC ? 10u : 2u;
  EXPECT_GE(document.blocks.size(), known) << "fewer session blocks than the document is known to hold";
}

// How long to wait for bytes that are expected, and how long to keep
// listening afterwards so that an extra text is caught.
constexpr auto kArrival = 3s;
constexpr auto kSettle = 250ms;
constexpr auto kQuiet = 300ms;  // an action after which nothing may arrive

class Replay : public e2e::ServerTest, public ::testing::WithParamInterface<SessionBlock> {
 protected:
  void Run(const SessionBlock& block) {
    const auto& steps = block.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE("protocol.md line " + std::to_string(step.line));
      if (step.kind == Step::Kind::Receive) {
        Expect(step);
        continue;
      }
      CheckReceived();
      if (HasFatalFailure()) return;
      if (step.kind == Step::Kind::Log) {
        logRun_.push_back(step);
        if (i + 1 == steps.size() || steps[i + 1].kind != Step::Kind::Log) CheckLogRun();
        continue;
      }
      Do(step);
      if (HasFatalFailure()) return;
    }
    CheckReceived();
  }

 private:
  struct Peer {
    e2e::Client client;
    bool connected = false;
    bool closedByServer = false;
    std::string expected;  // what is still to arrive since the last action
    int line = 0;          // the first line of that expectation
  };

  Peer& PeerOf(char name) {
    auto& slot = peers_[name];
    if (!slot) slot = std::make_unique<Peer>();
    return *slot;
  }

  void Expect(const Step& step) {
    Peer& peer = PeerOf(step.client);
    ASSERT_TRUE(peer.connected) << "client " << step.client << " is not connected";
    if (peer.expected.empty()) peer.line = step.line;
    peer.expected += step.text;
  }

  // Everything each connected client received since the last action equals
  // what the block lists for it.
  void CheckReceived() {
    if (!pendingAction_) return;
    pendingAction_ = false;
    bool anyExpected = false;
    std::map<char, std::string> got;
    const auto deadline = std::chrono::steady_clock::now() + kArrival;
    for (auto& [name, peer] : peers_) {
      if (!peer->connected || peer->expected.empty()) continue;
      anyExpected = true;
      std::string& bytes = got[name];
      while (bytes.size() < peer->expected.size() && !peer->client.PeerClosed() &&
             std::chrono::steady_clock::now() < deadline) {
        bytes += peer->client.ReadFor(20ms);
      }
    }
    bool first = true;
    for (auto& [name, peer] : peers_) {
      if (!peer->connected) continue;
      got[name] += peer->client.ReadFor(first ? (anyExpected ? kSettle : kQuiet) : 10ms);
      first = false;
    }
    for (auto& [name, peer] : peers_) {
      if (!peer->connected) continue;
      EXPECT_EQ(Printable(got[name]), Printable(peer->expected))
          << "client " << name << " after the action on line " << actionLine_
          << (peer->expected.empty() ? " should receive nothing"
                                     : " should receive the text listed from line " + std::to_string(peer->line));
      peer->expected.clear();
    }
  }

  void Do(const Step& step) {
    pendingAction_ = true;
    actionLine_ = step.line;
    switch (step.kind) {
      case Step::Kind::Send: {
        Peer& peer = PeerOf(step.client);
        ASSERT_TRUE(peer.connected) << "client " << step.client << " is not connected";
        // The server logs what it read, without the white space at its end; a
        // JSON connection logs each line of it, so the last one comes last.
        // Once that line is there, the next write cannot be read together with
        // this one.
        std::string read = step.text;
        while (!read.empty() && static_cast<unsigned char>(read.back()) <= 0x20) read.pop_back();
        const std::string logged = "Received: " + read;
        const std::string lastLine = "Received: " + read.substr(read.rfind('\n') + 1);
        const auto count = [&](const std::vector<std::string>& messages) {
          return e2e::CountOf(messages, logged) + (lastLine != logged ? e2e::CountOf(messages, lastLine) : 0);
        };
        const std::size_t before = count(Server().Messages());
        ASSERT_TRUE(peer.client.Send(step.text));
        ASSERT_TRUE(Server().WaitForLog([&](const auto& messages) { return count(messages) > before; }, Printable(logged)));
        break;
      }
      case Step::Kind::Connect: {
        Peer& peer = PeerOf(step.client);
        ASSERT_FALSE(peer.connected) << "client " << step.client << " is connected already";
        ASSERT_TRUE(peer.client.Connect());
        peer.connected = true;
        // The greeting (or its absence) is checked like any reply; wait until
        // the server has taken the connection, so that the next step cannot overtake it.
        ++connections_;
        ASSERT_TRUE(Server().WaitForMessageCount("Connection to client with IP 127.0.0.1 is up", connections_));
        break;
      }
      case Step::Kind::Disconnect: {
        Peer& peer = PeerOf(step.client);
        ASSERT_TRUE(peer.connected) << "client " << step.client << " is not connected";
        peer.client.Close();
        peer.connected = false;
        ++disconnections_;
        ASSERT_TRUE(Server().WaitForMessageCount("Connection to client is down", disconnections_));
        break;
      }
      case Step::Kind::Closed: {
        pendingAction_ = false;
        Peer& peer = PeerOf(step.client);
        ASSERT_TRUE(peer.connected) << "client " << step.client << " is not connected";
        EXPECT_TRUE(peer.client.ExpectClosed()) << "client " << step.client;
        peer.connected = false;
        break;
      }
      case Step::Kind::ServerExits: {
        pendingAction_ = false;
        auto status = Server().WaitForExit();
        ASSERT_TRUE(status) << "the server still runs";
        EXPECT_TRUE(status->exited && status->code == 0) << *status;
        break;
      }
      case Step::Kind::Click:
        ASSERT_TRUE(e2e::ClickInForm(step.x, step.y));
        break;
      case Step::Kind::Key:
        ASSERT_TRUE(e2e::PressKey(step.text));
        break;
      case Step::Kind::Type: {
        e2e::CommandResult r = e2e::RunCommand({"xdotool", "type", "--delay", "20", step.text}, 10s);
        ASSERT_TRUE(!r.timedOut && r.exitCode == 0) << "xdotool type " << Printable(step.text);
        break;
      }
      case Step::Kind::CloseWindow: {
        auto window = e2e::FindWindow("^Form1$");
        ASSERT_TRUE(window) << "no window named Form1";
        ASSERT_TRUE(e2e::RequestClose(*window));
        break;
      }
      case Step::Kind::ErrorBox: {
        pendingAction_ = false;
        // The box writes its title and message to standard error as it opens.
        const std::string line = "tobrel: " + step.text + "\n";
        const std::size_t wanted = ++boxes_[line];
        auto count = [&] {
          const std::string err = Server().StderrText();
          std::size_t n = 0;
          for (auto at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++n;
          return n;
        };
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (count() < wanted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        EXPECT_GE(count(), wanted) << "no error box with " << Printable(step.text) << "; standard error holds "
                                   << Printable(Server().StderrText());
        ASSERT_TRUE(e2e::FindWindow("^tobrel$")) << "no error box on the screen";
        break;
      }
      case Step::Kind::PressOk:
        ASSERT_TRUE(e2e::AnswerErrorBox("Return"));
        EXPECT_TRUE(e2e::NoWindowWithin("^tobrel$")) << "the error box stays after OK";
        break;
      case Step::Kind::PressCancel:
        ASSERT_TRUE(e2e::AnswerErrorBox("Escape"));
        break;
      case Step::Kind::Log:
      case Step::Kind::Receive:
        break;
    }
  }

  static bool Matches(const std::string& message, const Step& step) {
    return step.prefix ? message.rfind(step.text, 0) == 0 : message == step.text;
  }

  // The run of | lines just read stands in the log as consecutive messages,
  // after the previous run.
  void CheckLogRun() {
    std::vector<Step> run;
    run.swap(logRun_);
    std::size_t found = std::string::npos;
    auto locate = [&](const std::vector<std::string>& messages) {
      for (std::size_t at = logPos_; at + run.size() <= messages.size(); ++at) {
        bool all = true;
        for (std::size_t k = 0; k < run.size() && all; ++k) all = Matches(messages[at + k], run[k]);
        if (all) {
          found = at;
          return true;
        }
      }
      return false;
    };
    if (Server().WaitForLog(locate, "the log lines of line " + std::to_string(run.front().line), 3s)) {
      logPos_ = found + run.size();
      return;
    }
    std::ostringstream out;
    out << "the log lacks, as consecutive messages after message " << logPos_ << ":\n";
    for (const Step& step : run) out << "  " << Printable(step.text) << (step.prefix ? "..." : "") << "\n";
    out << "it holds:\n";
    const auto messages = Server().Messages();
    for (std::size_t i = 0; i < messages.size(); ++i) out << "  " << i << ": " << Printable(messages[i]) << "\n";
    ADD_FAILURE() << out.str();
  }

  std::map<char, std::unique_ptr<Peer>> peers_;
  std::map<std::string, std::size_t> boxes_;
  std::vector<Step> logRun_;
  std::size_t logPos_ = 0;
  std::size_t connections_ = 0;
  std::size_t disconnections_ = 0;
  bool pendingAction_ = false;
  int actionLine_ = 0;
};

TEST_P(Replay, Block) {
  SCOPED_TRACE("session block at protocol.md line " + std::to_string(GetParam().line));
  Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ProtocolDoc, Replay, ::testing::ValuesIn(Document().blocks),
                         [](const ::testing::TestParamInfo<SessionBlock>& info) { return CaseName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay);

}  // namespace
}  // namespace docs
