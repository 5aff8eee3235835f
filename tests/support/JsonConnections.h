#pragma once
// JSON-lines connections over real loopback sockets to the JSON lines of an
// interpreter session, for in-process tests: the server listening on an
// ephemeral port, every read handed to the JSON lines, clients that opt in,
// send and read whole lines.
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

class JsonConnections : public InterpreterSession {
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
  // Closes a client that OptedIn made.
  void CloseClient(int fd) {
    ::close(fd);
    std::erase(clients_, fd);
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

  std::unique_ptr<CountingEndpoint> route_;
  std::unique_ptr<TJsonOps> ops_;
  std::unique_ptr<TJsonLines> lines_;
  std::vector<int> clients_;
  int accepted_ = 0;
  int disconnected_ = 0;
};
