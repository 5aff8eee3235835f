#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// A TCP client of the server on 127.0.0.1 with Nagle's algorithm off. Every
// Send is one write, so that the server reads it as one instruction. Received
// bytes are buffered; the Expect functions take from the front of the buffer.
class Client {
 public:
  static constexpr std::uint16_t kPort = 1500;

  Client() = default;
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  ::testing::AssertionResult Connect(std::chrono::milliseconds timeout = 5s);
  ::testing::AssertionResult Send(std::string_view bytes);
  // Sends an instruction that the server must read whole, however long: the
  // server (its process id) is stopped while it is written (OneRead.h).
  ::testing::AssertionResult SendAsOneRead(std::string_view bytes, pid_t server);
  void Close();

  // Exactly these bytes arrive next (more may follow and stay buffered).
  ::testing::AssertionResult ExpectBytes(std::string_view expected, std::chrono::milliseconds timeout = 3s);
  // Nothing arrives within the window.
  ::testing::AssertionResult ExpectSilence(std::chrono::milliseconds window = 300ms);
  // The server closes the connection within the timeout, with nothing unread before.
  ::testing::AssertionResult ExpectClosed(std::chrono::milliseconds timeout = 3s);

  // Everything buffered plus whatever arrives within the window; stops early
  // when the server closes the connection.
  std::string ReadFor(std::chrono::milliseconds window);
  // The next line, its LF included; what came when no whole line came within
  // the timeout (empty when nothing did).
  std::string ReadLine(std::chrono::milliseconds timeout = 5s);

  bool PeerClosed() const { return peerClosed_; }

 private:
  // Reads once, waiting at most until the deadline; false when nothing came.
  bool ReadSome(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string buffer_;
  bool peerClosed_ = false;
};

}  // namespace e2e
