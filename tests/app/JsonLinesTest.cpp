// JSON lines over real loopback connections, in-process, with small bounds:
// the bound on unfinished lines of all connections together drops the
// connection whose line is longest, and the replies to one read go out in
// one send (several when they pass the batch size).
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/JsonLines.h"
#include "protocol/TcpEndpoint.h"
#include "support/InterpreterSession.h"
#include "support/Loopback.h"

namespace {

// The reply to a line that holds a string, not a request.
const std::string kNoRequest =
    R"({"id":null,"error":{"code":"InvalidJson","message":"A request is a JSON object"}})" "\n";

// Passes every send on to the connections and counts them.
class CountingEndpoint : public TEndpoint {
 public:
  explicit CountingEndpoint(TLTCPComponent& server) : route_(server) {}
  int Send(const TSendTarget& target, const std::string& text) override {
    ++sends;
    return route_.Send(target, text);
  }
  bool Connected() const override { return route_.Connected(); }
  int sends = 0;

 private:
  TServerEndpoint route_;
};

class JsonLinesTest : public InterpreterSession {
 protected:
  void Start(TJsonLimits limits) {
    ASSERT_TRUE(server_->Listen(0, "127.0.0.1"));
    route_ = std::make_unique<CountingEndpoint>(*server_);
    ops_ = std::make_unique<TJsonOps>(*interpreter_);
    lines_ = std::make_unique<TJsonLines>(*server_, *route_, *ops_, [] {}, limits);
    server_->OnAccept = [this](TLSocket*) { ++accepted_; };
    server_->OnReceive = [this](TLSocket* socket) {
      const bool first = !socket->HasReceived();
      std::string text;
      socket->GetMessage(text);
      lines_->Receive(*socket, text, first);
    };
    server_->OnDisconnect = [this](TLSocket*) { ++disconnected_; };
  }
  void TearDown() override {
    for (int fd : clients_) ::close(fd);
    lines_.reset();
    server_->Disconnect();
    InterpreterSession::TearDown();
  }

  // A connected client that has opted in and read its greeting line.
  int OptedIn() {
    const int fd = ConnectTo(server_->BoundPort());
    EXPECT_GE(fd, 0);
    clients_.push_back(fd);
    const int before = accepted_;
    EXPECT_TRUE(WaitUntil([&] { return accepted_ > before; }));
    SendAll(fd, "tobrel protocol json\n");
    EXPECT_EQ(ReadLines(fd, 1), TJsonLines::GreetingLine());
    return fd;
  }
  static void SendAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // What comes until `count` line ends have come (or the time is up).
  static std::string ReadLines(int fd, int count) {
    std::string data;
    WaitUntil([&] {
      char buffer[65536];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) data.append(buffer, static_cast<size_t>(n));
      return std::count(data.begin(), data.end(), '\n') >= count || n == 0;
    });
    return data;
  }
  static bool SeesEnd(int fd) {
    return WaitUntil([&] {
      char byte;
      return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    });
  }

  std::unique_ptr<CountingEndpoint> route_;
  std::unique_ptr<TJsonOps> ops_;
  std::unique_ptr<TJsonLines> lines_;
  std::vector<int> clients_;
  int accepted_ = 0;
  int disconnected_ = 0;
};

TEST_F(JsonLinesTest, PastTheBoundOnHeldInputTheConnectionWithTheLongestLineGoes) {
  Start({.MaxLine = 1000, .MaxHeldInput = 2500, .MaxBatch = 1 << 20});
  const int a = OptedIn(), b = OptedIn(), c = OptedIn();
  SendAll(a, "\"" + std::string(799, 'a'));
  SendAll(b, "\"" + std::string(899, 'b'));
  // Each client ends its first line and starts another: the reply shows the
  // server took the bytes. 1,700 bytes held: under the bound, nobody goes.
  SendAll(a, "\"\n\"" + std::string(799, 'a'));
  ASSERT_EQ(ReadLines(a, 1), kNoRequest);
  SendAll(b, "\"\n\"" + std::string(899, 'b'));
  ASSERT_EQ(ReadLines(b, 1), kNoRequest);
  EXPECT_EQ(disconnected_, 0);
  SendAll(c, "\"" + std::string(849, 'c'));  // 2,550 bytes held: over the bound
  EXPECT_TRUE(SeesEnd(b));
  ASSERT_TRUE(WaitUntil([&] { return disconnected_ == 1; }));
  EXPECT_NE(log_.Raw().find("Connection to client with IP 127.0.0.1 dropped: unfinished JSON lines of all "
                            "connections passed 2500 bytes, and its line was the longest"),
            std::string::npos);
  // The others go on: their lines end and are answered.
  SendAll(a, "\"\n");
  SendAll(c, "\"\n");
  EXPECT_EQ(ReadLines(a, 1), kNoRequest);
  EXPECT_EQ(ReadLines(c, 1), kNoRequest);
}

TEST_F(JsonLinesTest, TheRepliesToOneReadGoOutInOneSendUpToTheBatchSize) {
  Start({.MaxLine = 1000, .MaxHeldInput = 1 << 20, .MaxBatch = 100});
  const int a = OptedIn();
  std::string requests;
  for (int i = 0; i < 3; ++i) requests += R"({"id":)" + std::to_string(i) + R"(,"op":"list"})" "\n";
  const int before = route_->sends;
  SendAll(a, requests);
  const std::string reply = R"(,"ok":{"widgets":[]}})" "\n";
  EXPECT_EQ(ReadLines(a, 3), R"({"id":0)" + reply + R"({"id":1)" + reply + R"({"id":2)" + reply);
  EXPECT_EQ(route_->sends - before, 1) << "three replies of 29 bytes in one send";
  // Forty replies pass the batch size of 100 bytes: a send each time it is reached.
  requests.clear();
  for (int i = 0; i < 40; ++i) requests += R"({"id":0,"op":"list"})" "\n";
  const int beforeMany = route_->sends;
  SendAll(a, requests);
  EXPECT_EQ(ReadLines(a, 40).size(), 40 * (7 + reply.size()));
  EXPECT_EQ(route_->sends - beforeMany, 10) << "four replies of 29 bytes reach 100";
}

// The opt-in is the line alone: LF, CR LF or nothing after the three words.
TEST(JsonOptInTest, TheFirstReadBeginsWithTheLine) {
  const struct {
    std::string read;
    size_t length;
  } cases[] = {
      {"tobrel protocol json", 20},
      {"tobrel protocol json\n", 21},
      {"tobrel protocol json\r\n{\"op\":\"list\"}\n", 22},
      {"tobrel protocol json\n\n", 21},
      {"tobrel protocol json ", 0},
      {"tobrel protocol json\r", 0},
      {"tobrel protocol jsonx\n", 0},
      {"tobrel protocol JSON\n", 0},
      {" tobrel protocol json\n", 0},
      {"tobrel protocol", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TJsonLines::OptInLength(c.read), c.length) << c.read;
}

}  // namespace
