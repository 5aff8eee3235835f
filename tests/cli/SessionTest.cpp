// The session's waiting rules against a stand-in server on the loopback that
// sends chosen bytes at chosen moments: a reply spread over time, a
// notification in pieces, a close before the reply, silence.

#include "cli/Session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Connection.h"
#include "cli/Errors.h"

namespace tobrel::cli {
namespace {

using namespace std::chrono_literals;

// Accepts one connection and runs the steps on it in a thread of its own.
class StandIn {
 public:
  using Step = std::function<void(int fd)>;

  // The listener is bound and listening before the constructor returns, so a client can connect at
  // once, even if the thread has not reached accept yet; the kernel queues the connection.
  explicit StandIn(std::vector<Step> steps) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so sin_port is 0 and bind lets the kernel pick a free port; a fixed one could clash
    // with another test run. getsockname then reads back which port it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t length = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses listener_. It owns the steps but holds a bare this, so
    // the object must outlive it, which the join in the destructor ensures.
    thread_ = std::thread([this, steps = std::move(steps)] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      // Taken when the destructor shuts the listener down before any client came; the steps are
      // then skipped.
      if (fd < 0) return;
      // Without TCP_NODELAY the kernel may hold a small piece back until the one before is
      // acknowledged, which would blur the timing the tests choose.
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // After the last step the socket is closed, so a list that does not end in AwaitClose makes
      // the server the side that closes first.
      for (const auto& step : steps) step(fd);
      ::close(fd);
    });
  }
  // The shutdown wakes a thread still blocked in accept, and the descriptor is closed after the
  // join so that the thread cannot use a reused number. An accepted connection is not touched: a
  // thread in AwaitClose ends when the client closes, so the client has to go first.
  ~StandIn() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::uint16_t Port() const { return port_; }

  static Step Send(std::string bytes) {
    // The step keeps its own copy of the bytes, as it runs later on another thread. MSG_NOSIGNAL
    // turns a send to a closed client into an error instead of a SIGPIPE that would end the test
    // process.
    return [bytes](int fd) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
  }
  static Step Pause(std::chrono::milliseconds d) {
    return [d](int) { std::this_thread::sleep_for(d); };
  }
  // Reads one instruction (whatever one read gives).
  static Step Receive() {
    return [](int fd) {
      char buf[1024];
      (void)::recv(fd, buf, sizeof buf, 0);
    };
  }
  // Waits until the client closes its side.
  static Step AwaitClose() {
    return [](int fd) {
      char buf[1024];
      // Ends at 0, the client's close, and at -1, an error; bytes that arrive before are dropped.
      while (::recv(fd, buf, sizeof buf, 0) > 0) {
      }
    };
  }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Records what the session hands on.
struct Recorder : MessageSink {
  // One list for all kinds, each entry prefixed with its kind, so a single comparison checks kind,
  // text and order together.
  std::vector<std::string> lines;
  void OnGreeting(const std::string& t) override { lines.push_back("greeting " + t); }
  void OnReply(const std::string& t) override { lines.push_back("reply " + t); }
  void OnStrayReply(const std::string& t) override { lines.push_back("stray " + t); }
  void OnEvent(const std::string& t) override { lines.push_back("event " + t); }
  void OnFarewell() override { lines.push_back("farewell"); }
  void OnFragment(const std::string& t) override { lines.push_back("fragment " + t); }
  void OnNoReply(Outcome o, bool) override { lines.push_back(o == Outcome::kMaybeReply ? "no reply to get" : "no reply"); }
};

using Lines = std::vector<std::string>;
// A settling time well above the pauses between the stand-in's pieces, so
// that a busy machine does not cut them apart.
constexpr Timing kTiming{1000ms, 150ms, 100ms};

// Turns the error an action throws into its code, or kOk if it returns; exceptions other than
// CliError pass through and fail the test.
ExitCode CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CliError& e) {
    return e.Code();
  }
  return ExitCode::kOk;
}

class SessionTest : public ::testing::Test {
 protected:
  void Start(std::vector<StandIn::Step> steps) {
    // The server comes first because the connection needs its port, and the session is built on
    // the connection.
    server_ = std::make_unique<StandIn>(std::move(steps));
    connection_ = std::make_unique<Connection>("127.0.0.1", server_->Port(), 1000ms);
    session_ = std::make_unique<Session>(*connection_, sink_, kTiming);
  }
  void TearDown() override {
    // Reverse order of Start: the session refers to the connection, and the server's destructor
    // would wait forever in join while the connection was still open.
    session_.reset();
    connection_.reset();  // lets a stand-in that waits for the close finish
    server_.reset();
  }

  Recorder sink_;
  std::unique_ptr<StandIn> server_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Session> session_;
};

TEST_F(SessionTest, ReplyAndTheNotificationAfterIt) {
  Start({StandIn::Send("Tobrel Ready\r\n"), StandIn::Receive(), StandIn::Send("OK\r\n"),
         StandIn::Send("click CheckBox1"), StandIn::AwaitClose()});
  session_->Exchange("set CheckBox1 Checked=1");
  // The notification is sent after the reply, so Exchange may return before it has come; Settle
  // gives it time to arrive.
  session_->Settle();
  EXPECT_EQ(sink_.lines, (Lines{"greeting Tobrel Ready", "reply OK", "event click CheckBox1"}));
  EXPECT_TRUE(session_->Greeted());
  EXPECT_EQ(session_->EventCount(), 1u);
}

TEST_F(SessionTest, GetReplyThatBeginsInTheQuietTimeIsAwaitedToItsEnd) {
  // The first piece ends in a line break but leaves the quote open. The 400 ms pause is longer
  // than two of the three times in kTiming, yet the reply must come out whole, without its final
  // line break.
  Start({StandIn::Receive(), StandIn::Send("\"Text=a\r\n"), StandIn::Pause(400ms), StandIn::Send("b\"\r\n"),
         StandIn::AwaitClose()});
  session_->Exchange("get Edit1 Text");
  EXPECT_EQ(sink_.lines, (Lines{"reply \"Text=a\r\nb\""}));
}

TEST_F(SessionTest, SilenceAfterAnInstructionWithoutReplyAndALateAnswerIsStray) {
  // The 300 ms pause must outlast quietTime, so that Exchange has given up before the answer
  // comes.
  Start({StandIn::Receive(), StandIn::Pause(300ms), StandIn::Send("Button1\r\n"), StandIn::AwaitClose()});
  const auto start = std::chrono::steady_clock::now();
  session_->Exchange("get Form1 Foo");
  EXPECT_GE(std::chrono::steady_clock::now() - start, kTiming.quietTime);
  EXPECT_EQ(sink_.lines, (Lines{"no reply to get"}));
  // The late answer arrives during this wait and is handed on, but it does not count as an event,
  // so the wait still times out.
  EXPECT_EQ(CodeOf([&] { session_->WaitForEvents(1, 400ms); }), ExitCode::kTimeout);
  EXPECT_EQ(sink_.lines, (Lines{"no reply to get", "stray Button1"}));
}

TEST_F(SessionTest, NotificationInPiecesIsOneEvent) {
  // Both later pieces follow the same 5 ms pause, so timing cannot tell them apart: the one that
  // goes on with a line break belongs to the first event, the one that begins with click starts
  // the second.
  Start({StandIn::Send("click Memo1 line one"), StandIn::Pause(5ms), StandIn::Send("\r\nline two"),
         StandIn::Pause(5ms), StandIn::Send("click Button1"), StandIn::AwaitClose()});
  session_->WaitForEvents(2, 2000ms);
  EXPECT_EQ(sink_.lines, (Lines{"event click Memo1 line one\r\nline two", "event click Button1"}));
}

TEST_F(SessionTest, MissingReplyIsATimeout) {
  // The connection stays open after the instruction is read; closing it here would give
  // kConnectionLost instead.
  Start({StandIn::Receive(), StandIn::AwaitClose()});
  EXPECT_EQ(CodeOf([&] { session_->Exchange("create TButton x"); }), ExitCode::kTimeout);
}

TEST_F(SessionTest, CloseBeforeTheReplyIsALostConnection) {
  // With no AwaitClose the socket closes right after the bytes, and exit is recorded as the
  // farewell, not taken as the reply.
  Start({StandIn::Receive(), StandIn::Send("exit")});
  EXPECT_EQ(CodeOf([&] { session_->Exchange("create TButton x"); }), ExitCode::kConnectionLost);
  EXPECT_EQ(sink_.lines, (Lines{"farewell"}));
  EXPECT_TRUE(session_->Closed());
  // Nothing more can be sent.
  EXPECT_EQ(CodeOf([&] { session_->Exchange("create TButton y"); }), ExitCode::kConnectionLost);
}

TEST_F(SessionTest, CutMessageAtCloseIsAFragment) {
  // The text has no line end when the connection closes, so it is handed on as a fragment and the
  // exchange still fails.
  Start({StandIn::Receive(), StandIn::Send("Butt")});
  EXPECT_EQ(CodeOf([&] { session_->Exchange("create TButton x"); }), ExitCode::kConnectionLost);
  EXPECT_EQ(sink_.lines, (Lines{"fragment Butt"}));
}

TEST_F(SessionTest, QuitEndsWhenTheServerCloses) {
  Start({StandIn::Receive(), StandIn::Send("Tobrel Exiting\r\n"), StandIn::Send("exit")});
  session_->Exchange("quit");
  EXPECT_TRUE(session_->Closed());
  EXPECT_EQ(sink_.lines, (Lines{"reply Tobrel Exiting", "farewell"}));
}

TEST_F(SessionTest, QuitWithoutCloseIsATimeout) {
  // The reply to quit does arrive, but neither the farewell nor a close follows, and the reply
  // alone does not complete the exchange.
  Start({StandIn::Receive(), StandIn::Send("Tobrel Exiting\r\n"), StandIn::AwaitClose()});
  EXPECT_EQ(CodeOf([&] { session_->Exchange("quit"); }), ExitCode::kTimeout);
}

TEST_F(SessionTest, OverlongInstructionIsRefusedUnsent) {
  Start({StandIn::AwaitClose()});
  // The length is 256 × 1024 + 1 characters; the code expected is the one for input, not a timeout
  // or a lost connection.
  EXPECT_EQ(CodeOf([&] { session_->Exchange(std::string(262145, 'x')); }), ExitCode::kInput);
}

}  // namespace
}  // namespace tobrel::cli
