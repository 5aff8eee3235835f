#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tobrel::cli {

// A TCP connection to the server over IPv4, with Nagle's algorithm off so that
// each instruction leaves at once as one segment.
class Connection {
 public:
  // Connects within the timeout; throws CliError(kNoServer) when it cannot.
  Connection(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int Fd() const { return fd_; }
  const std::string& Peer() const { return peer_; }

  // Writes the bytes in one write (more only if the system takes part of them);
  // throws CliError(kConnectionLost) when the connection is gone.
  void Send(std::string_view bytes);

  enum class ReadResult { kData, kTimeout, kClosed };
  // One read of whatever has arrived, waiting at most timeoutMs (-1: no limit).
  // A reset connection counts as closed.
  ReadResult Read(std::string& chunk, int timeoutMs);

 private:
  int fd_ = -1;
  std::string peer_;  // "host:port", for messages
  std::vector<char> buffer_;
};

}  // namespace tobrel::cli
