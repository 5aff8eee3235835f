/*
 * Opens a non-blocking TCP socket and moves bytes over it, waiting in poll when the socket is not
 * ready. The constructor resolves the host, tries its addresses in turn until one accepts, and
 * leaves the descriptor in fd_, which Send and Read then share. Failures to connect or send leave
 * as CliError with an exit status, while Read returns a timeout or a closed connection as a result
 * for its caller to judge.
 */
#include "cli/Connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/Errors.h"

namespace tobrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The server reads at most this much at once; reading as much keeps one of its
// writes in one piece more often.
constexpr std::size_t kReadSize = 262144;
// Limits each wait for room, not the whole send: the count starts again whenever the system takes
// some bytes.
constexpr int kSendStallMs = 5000;

std::string SystemMessage(int error) { return std::strerror(error); }

// Stops at 0 because poll takes a negative timeout as no limit. With 0 it looks once and returns.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events on the descriptor; false on timeout.
bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeoutMs);
    // An error or hang-up on the descriptor also counts as ready, so the socket call that follows
    // gets to report it.
    if (ready >= 0) return ready == 1;
    if (errno != EINTR) throw CliError(ExitCode::kFailure, "poll: " + SystemMessage(errno));
  }
}

struct AddressList {
  addrinfo* head = nullptr;
  ~AddressList() {
    if (head) ::freeaddrinfo(head);
  }
};

// One connection attempt; the error number on failure, 0 on success.
int TryConnect(int fd, const addrinfo& address, Clock::time_point deadline) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  if (!WaitFor(fd, POLLOUT, RemainingMs(deadline))) return ETIMEDOUT;
  // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  return error;
}

}  // namespace

Connection::Connection(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout)
    : peer_(host + ":" + std::to_string(port)) {
  // The server listens on IPv4 only.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  AddressList addresses;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.head); rc != 0) {
    throw CliError(ExitCode::kNoServer, "cannot find host " + host + ": " + ::gai_strerror(rc));
  }

  // All addresses share one deadline: with 3000 ms, a first attempt that fails after 2000 leaves
  // 1000 for the rest.
  const auto deadline = Clock::now() + timeout;
  int error = 0;
  for (const addrinfo* a = addresses.head; a; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) {
      error = errno;
      continue;
    }
    error = TryConnect(fd_, *a, deadline);
    if (error == 0) break;
    ::close(fd_);
    // A negative fd_ after the loop means that no address worked. The destructor does not run when
    // a constructor throws, so each failed socket is closed here.
    fd_ = -1;
  }
  if (fd_ < 0) {
    std::string message = "cannot connect to " + peer_ + ": " + SystemMessage(error);
    if (error == ECONNREFUSED) message += " (is the server running?)";
    throw CliError(ExitCode::kNoServer, message);
  }
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

void Connection::Send(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default end
    // the process; with it, send fails with EPIPE.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitFor(fd_, POLLOUT, kSendStallMs)) continue;
      throw CliError(ExitCode::kConnectionLost, "the server takes no more data from " + peer_);
    }
    throw CliError(ExitCode::kConnectionLost, "cannot send to " + peer_ + ": " + SystemMessage(errno));
  }
}

Connection::ReadResult Connection::Read(std::string& chunk, int timeoutMs) {
  chunk.clear();
  if (!WaitFor(fd_, POLLIN, timeoutMs)) return ReadResult::kTimeout;
  buffer_.resize(kReadSize);
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (n > 0) {
      chunk.assign(buffer_.data(), static_cast<std::size_t>(n));
      return ReadResult::kData;
    }
    if (n == 0) return ReadResult::kClosed;
    if (errno == EINTR) continue;
    // Poll can report data that recv then does not find, so the chunk stays empty and the caller
    // sees a timeout, perhaps before timeoutMs has passed.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::kTimeout;
    return ReadResult::kClosed;
  }
}

}  // namespace tobrel::cli
