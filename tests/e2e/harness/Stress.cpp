/*
 * Drives raw loopback TCP connections and watches the server through its replies, its open
 * descriptors and its log. A peer is connected first, then sends and reads, then ends; its socket
 * does not block, so its waits are polls with a timeout. Once a read meets the end of the stream,
 * a flag stops further reads until the next connect. The log reader keeps an offset and an
 * unfinished line between calls, so it can serve as the repeated step of the polling loop, and the
 * refusal counter takes the messages it hands over.
 */
#include "harness/Stress.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "harness/LogLines.h"
#include "harness/OneRead.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint16_t kPort = 1500;

// A deadline already passed gives 0, which makes poll return at once; a negative number would make
// it wait without limit.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string SystemError(int error) { return std::strerror(error); }

}  // namespace

const char* EndingName(Peer::Ending how) {
  switch (how) {
    case Peer::Ending::Clean: return "clean close";
    case Peer::Ending::Reset: return "reset";
    case Peer::Ending::HalfClose: return "half-close";
  }
  return "?";
}

Peer::~Peer() {
  if (fd_ >= 0) ::close(fd_);
}

::testing::AssertionResult Peer::Connect(std::chrono::milliseconds timeout, int receiveBuffer) {
  if (fd_ >= 0) ::close(fd_);
  buffer_.clear();
  peerClosed_ = false;
  // Non-blocking, so connect returns while the handshake is still running and poll can apply the
  // timeout.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return ::testing::AssertionFailure() << "socket: " << SystemError(errno);
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (receiveBuffer > 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) {
    return ::testing::AssertionFailure() << "SO_RCVBUF: " << SystemError(errno);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    return ::testing::AssertionFailure() << "connect: " << SystemError(errno);
  }
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) {
    return ::testing::AssertionFailure() << "connect timed out after " << timeout.count() << " ms";
  }
  // The socket also becomes ready when the handshake fails, so the outcome has to be fetched from
  // SO_ERROR; poll alone would let a refused connection pass as a success.
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) return ::testing::AssertionFailure() << "connect: " << SystemError(error);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Peer::SendAll(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (fd_ < 0) return ::testing::AssertionFailure() << "not connected";
  const auto deadline = Clock::now() + timeout;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would end the test process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      // The wait for buffer space gets only what is left of the one deadline, so many partial
      // sends do not extend the timeout.
      if (::poll(&p, 1, RemainingMs(deadline)) == 1) continue;
      return ::testing::AssertionFailure() << "send stalled after " << sent << " of " << bytes.size() << " bytes";
    }
    return ::testing::AssertionFailure() << "send: " << SystemError(errno);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Peer::SendAsOneRead(std::string_view bytes, pid_t server) {
  return e2e::SendAsOneRead(fd_, server, bytes);
}

std::size_t Peer::ReadSome(std::chrono::milliseconds wait) {
  if (fd_ < 0 || peerClosed_) return 0;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return 0;
  std::size_t total = 0;
  char chunk[65536];
  // Reads until the system has nothing more, since one recv takes at most 65,536 bytes. The EAGAIN
  // that ends the loop does not mark the connection as closed.
  for (;;) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes is the server's end of stream, and an error other than "no data yet", such as a
    // reset, counts as the end too.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) peerClosed_ = true;
    return total;
  }
}

std::size_t Peer::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::size_t total = 0;
  while (!peerClosed_ && Clock::now() < deadline) {
    std::size_t n = ReadSome(quiet);
    if (n == 0) break;
    total += n;
  }
  return total;
}

::testing::AssertionResult Peer::End(Ending how, std::chrono::milliseconds timeout) {
  if (fd_ < 0) return ::testing::AssertionFailure() << "not connected";
  auto result = ::testing::AssertionSuccess();
  if (how == Ending::Reset) {
    linger hard{1, 0};
    if (::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard) != 0) {
      result = ::testing::AssertionFailure() << "SO_LINGER: " << SystemError(errno);
    }
  } else if (how == Ending::HalfClose) {
    if (::shutdown(fd_, SHUT_WR) != 0) {
      result = ::testing::AssertionFailure() << "shutdown: " << SystemError(errno);
    } else {
      // The server answers our end of stream by closing its side.
      const auto deadline = Clock::now() + timeout;
      while (!peerClosed_ && Clock::now() < deadline) ReadSome(std::chrono::milliseconds(RemainingMs(deadline)));
      if (!peerClosed_) {
        result = ::testing::AssertionFailure()
                 << "the server did not close its side within " << timeout.count() << " ms of a half-close";
      }
    }
  }
  ::close(fd_);
  // Forgetting the number keeps the destructor or a later Connect from closing a descriptor that
  // has been reused for something else.
  fd_ = -1;
  return result;
}

int OpenDescriptorCount(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error);
  if (error) return -1;
  int count = 0;
  for (const auto& entry : it) {
    (void)entry;
    ++count;
  }
  return count;
}

void LogTail::Poll(const std::function<void(std::string_view message)>& each) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  offset_ += fresh.size();
  pending_ += fresh;
  std::size_t start = 0;
  for (;;) {
    // A line counts only once its CR LF is there. If A, CR LF, B and a lone CR have been read, A
    // is handed over and B with its CR stays pending until the LF arrives.
    std::size_t end = pending_.find("\r\n", start);
    if (end == std::string::npos) break;
    std::string_view line(pending_.data() + start, end - start);
    // The stamp is short: only the head of a long line is matched against it.
    const std::size_t separator = line.substr(0, 40).find(" -> ");
    // The 4 is the length of " -> ". An arrow after a head that is no stamp belongs to the
    // message, so such a line goes over whole.
    if (separator != std::string_view::npos && SplitStamp(line.substr(0, separator + 4)))
      each(line.substr(separator + 4));
    else
      each(line);
    start = end + 2;
  }
  pending_.erase(0, start);
}

bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    poll();
    // Checked after each poll and before the deadline, so even a zero timeout polls once and can
    // succeed.
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

std::size_t RefusalsIn(std::string_view message, std::string_view reason) {
  constexpr std::string_view kStart = "Connection from IP ", kRefused = " refused: ";
  if (message.substr(0, kStart.size()) != kStart) return 0;
  const std::size_t at = message.find(kRefused);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = message.substr(at + kRefused.size());
  if (rest.substr(0, reason.size()) != reason) return 0;
  rest.remove_prefix(reason.size());
  if (rest.empty()) return 1;
  constexpr std::string_view kMore = " more in the last second)";
  // With the reason "busy", the rest " (12 more in the last second)" has 29 characters: 2 for the
  // opening and 25 for the ending, which leaves the digits 12. The length test demands at least
  // one digit and keeps the subtraction below from wrapping.
  if (rest.size() <= 2 + kMore.size() || rest.substr(0, 2) != " (" || rest.substr(rest.size() - kMore.size()) != kMore)
    return 0;
  const std::string_view digits = rest.substr(2, rest.size() - 2 - kMore.size());
  std::size_t count = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  return count;
}

}  // namespace e2e
