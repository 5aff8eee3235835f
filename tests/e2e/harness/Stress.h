#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// Tools for load and fault tests, where many connections come and go, some
// of them on other threads, and the server's log grows to megabytes.

// A bare TCP connection to the server on 127.0.0.1:1500 (Nagle's algorithm
// off), with a choice of how it ends. Received bytes collect in Buffer().
// One object belongs to one thread.
class Peer {
 public:
  enum class Ending {
    Clean,      // close(): a FIN after everything sent
    Reset,      // SO_LINGER 0, then close(): a RST
    HalfClose,  // shutdown(SHUT_WR), wait for the server's end of stream, then close()
  };

  Peer() = default;
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // receiveBuffer > 0 sets SO_RCVBUF before connecting (so the window the
  // server sees is small from the start).
  ::testing::AssertionResult Connect(std::chrono::milliseconds timeout = 5s, int receiveBuffer = 0);
  // Writes every byte (one send call when the system takes it all).
  ::testing::AssertionResult SendAll(std::string_view bytes, std::chrono::milliseconds timeout = 10s);
  // Sends an instruction that the server must read whole, however long: the
  // server (its process id) is stopped while it is written (OneRead.h).
  ::testing::AssertionResult SendAsOneRead(std::string_view bytes, pid_t server);
  // Waits at most `wait` for data, then appends what is there to Buffer().
  // Returns the number of bytes appended; notes the end of the connection.
  std::size_t ReadSome(std::chrono::milliseconds wait);
  // Reads until nothing has arrived for `quiet` or the connection ended, at
  // most for `limit`. Returns the bytes appended.
  std::size_t ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = 30s);
  ::testing::AssertionResult End(Ending how, std::chrono::milliseconds timeout = 5s);

  std::string& Buffer() { return buffer_; }
  bool PeerClosed() const { return peerClosed_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string buffer_;
  bool peerClosed_ = false;
};

const char* EndingName(Peer::Ending how);

// The number of open descriptors of a process (entries of /proc/PID/fd), or
// -1 when it cannot be read.
int OpenDescriptorCount(pid_t pid);

// Reads a growing log from where the last call stopped and hands over the
// message of every complete new line (CR LF ended), stamp removed. A line
// without a stamp (a message that itself holds CR LF goes on in it) is handed
// over whole. Cheap to call often, however long the log gets.
class LogTail {
 public:
  explicit LogTail(std::filesystem::path file) : file_(std::move(file)) {}
  void Poll(const std::function<void(std::string_view message)>& each);
  std::size_t Offset() const { return offset_; }

 private:
  std::filesystem::path file_;
  std::size_t offset_ = 0;
  std::string pending_;  // the start of a line still being written
};

// Takes a log message and a refusal reason; returns how many refused
// connections the message stands for: 1 for "Connection from IP <address>
// refused: <reason>", N when " (N more in the last second)" follows, else 0.
std::size_t RefusalsIn(std::string_view message, std::string_view reason);

// Polls `poll` every few milliseconds until `done` holds or the timeout has
// passed; true when it held.
bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done,
               std::chrono::milliseconds timeout);

}  // namespace e2e
