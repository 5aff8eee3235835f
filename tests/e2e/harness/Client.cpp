/*
 * Drives one loopback TCP connection over a non-blocking socket, with poll doing the waiting
 * against a deadline. Received bytes pass through ReadSome into buffer_, and the reading functions
 * call it in a loop until their condition or deadline is met. ReadSome also sets peerClosed_,
 * which ends those loops early but leaves bytes that came before the close in the buffer. Connect
 * has to come before sending or reading; Close resets all three fields, so one object can connect
 * again.
 */
#include "harness/Client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "harness/OneRead.h"
#include "harness/Printable.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

namespace {

// Rounds down to whole milliseconds and stops at 0, because poll takes a negative timeout as a
// wait without end. With 0.4 ms left it gives 0, and poll looks just once.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string SystemError() { return std::strerror(errno); }

}  // namespace

Client::~Client() { Close(); }

::testing::AssertionResult Client::Connect(std::chrono::milliseconds timeout) {
  // Drops a former connection first, so that its descriptor does not leak and its unread bytes
  // cannot answer checks on the new one.
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return ::testing::AssertionFailure() << "socket: " << SystemError();
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    return ::testing::AssertionFailure() << "connect to 127.0.0.1:" << kPort << ": " << SystemError();
  }
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) {
    return ::testing::AssertionFailure() << "connect to 127.0.0.1:" << kPort << " timed out";
  }
  // A socket also turns writable when the connect has failed, so the outcome has to be read from
  // SO_ERROR.
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    return ::testing::AssertionFailure() << "connect to 127.0.0.1:" << kPort << ": " << std::strerror(error);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Client::Send(std::string_view bytes) {
  if (fd_ < 0) return ::testing::AssertionFailure() << "not connected";
  // One deadline covers the whole text, however many partial writes it takes.
  const auto deadline = Clock::now() + 5s;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a broken connection into an error return; a SIGPIPE would by
    // default end the test process.
    ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, RemainingMs(deadline)) == 1) continue;
      return ::testing::AssertionFailure() << "send stalled after " << sent << " of " << bytes.size() << " bytes";
    }
    return ::testing::AssertionFailure() << "send: " << SystemError();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Client::SendAsOneRead(std::string_view bytes, pid_t server) {
  return e2e::SendAsOneRead(fd_, server, bytes);
}

void Client::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
  peerClosed_ = false;
}

bool Client::ReadSome(Clock::time_point deadline) {
  if (fd_ < 0 || peerClosed_) return false;
  pollfd p{fd_, POLLIN, 0};
  int ready = poll(&p, 1, RemainingMs(deadline));
  if (ready <= 0) return false;
  char buf[65536];
  ssize_t n = recv(fd_, buf, sizeof buf, 0);
  if (n > 0) {
    buffer_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // End of stream, a reset or any other hard error ends the connection.
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peerClosed_ = true;
  return false;
}

::testing::AssertionResult Client::ExpectBytes(std::string_view expected, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (buffer_.size() < expected.size() && !peerClosed_ && Clock::now() < deadline) ReadSome(deadline);
  // A mismatch leaves the buffer as it was. On a match the surplus stays: expecting "ab" with
  // "abcd" buffered leaves "cd" for the next call.
  if (buffer_.compare(0, expected.size(), expected) != 0 || buffer_.size() < expected.size()) {
    auto failure = ::testing::AssertionFailure()
                   << "expected " << Printable(expected) << ", received " << Printable(buffer_);
    if (peerClosed_) failure << " and then the connection closed";
    return failure;
  }
  buffer_.erase(0, expected.size());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Client::ExpectSilence(std::chrono::milliseconds window) {
  // Bytes left over from earlier reads break the silence too, and they are taken from the buffer
  // either way.
  std::string got = ReadFor(window);
  if (got.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected nothing, received " << Printable(got);
}

::testing::AssertionResult Client::ExpectClosed(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!peerClosed_ && Clock::now() < deadline) ReadSome(deadline);
  // Checked before peerClosed_, so unread bytes fail the call even when the connection did close.
  // A last text such as "exit" must be taken with ExpectBytes first.
  if (!buffer_.empty()) {
    return ::testing::AssertionFailure() << "expected the connection to close, received " << Printable(buffer_);
  }
  if (!peerClosed_) {
    return ::testing::AssertionFailure() << "the connection is still open after " << timeout.count() << " ms";
  }
  return ::testing::AssertionSuccess();
}

std::string Client::ReadFor(std::chrono::milliseconds window) {
  const auto deadline = Clock::now() + window;
  while (!peerClosed_ && Clock::now() < deadline) ReadSome(deadline);
  std::string all;
  all.swap(buffer_);
  return all;
}

std::string Client::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (buffer_.find('\n') == std::string::npos && !peerClosed_ && Clock::now() < deadline) ReadSome(deadline);
  const std::size_t end = buffer_.find('\n');
  std::string line;
  if (end == std::string::npos) {
    // Hands out the unfinished line and empties the buffer, so a later call returns only the rest
    // of that line.
    line.swap(buffer_);
  } else {
    line = buffer_.substr(0, end + 1);
    buffer_.erase(0, end + 1);
  }
  return line;
}

}  // namespace e2e
