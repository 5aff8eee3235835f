/*
 * Delivers a long write to a server as one block by freezing the server while the bytes travel.
 * SendAsOneRead() holds a StoppedProcess for its whole run: the signal goes out first, /proc
 * confirms that no thread still runs, and only then are bytes sent. It then waits until the kernel
 * has no unacknowledged byte left on the socket. The guard's destructor continues the server on
 * every way out, failures included.
 */
#include "harness/OneRead.h"

#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as no limit at all.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The state letter of /proc/PID/task/TID/stat (after the parenthesised name,
// which may itself hold blanks and parentheses), or 0 when it cannot be read.
char ThreadState(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  std::string line;
  std::getline(in, line);
  // The last parenthesis ends the name: in "12 (a) b) T 1" the search finds the one after b, and
  // the state T stands two places further on.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Every thread is stopped ('T'), or traced and stopped ('t').
bool AllThreadsStopped(pid_t pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  // A process that is gone gives an error or no entries; counting the threads keeps that from
  // passing as "all stopped".
  std::size_t seen = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const char state = ThreadState(task.path() / "stat");
    if (state != 'T' && state != 't') return false;
    ++seen;
  }
  return !error && seen > 0;
}

}  // namespace

// kill() returns before the threads have come to rest, hence the polling of their states. Each way
// out sets stopped_, which callers must check, since a constructor cannot return the failure.
StoppedProcess::StoppedProcess(pid_t pid, std::chrono::milliseconds timeout) : pid_(pid) {
  if (::kill(pid_, SIGSTOP) != 0) {
    stopped_ = ::testing::AssertionFailure() << "SIGSTOP to " << pid_ << ": " << std::strerror(errno);
    return;
  }
  const auto deadline = Clock::now() + timeout;
  while (!AllThreadsStopped(pid_)) {
    if (Clock::now() > deadline) {
      stopped_ = ::testing::AssertionFailure() << "process " << pid_ << " did not stop within " << timeout.count()
                                               << " ms";
      return;
    }
    std::this_thread::sleep_for(1ms);
  }
  stopped_ = ::testing::AssertionSuccess();
}

// Sent even when the wait timed out, so that a stop taking effect late does not leave the process
// frozen.
StoppedProcess::~StoppedProcess() { ::kill(pid_, SIGCONT); }

::testing::AssertionResult SendAsOneRead(int fd, pid_t server, std::string_view bytes,
                                         std::chrono::milliseconds timeout) {
  if (fd < 0) return ::testing::AssertionFailure() << "not connected";
  StoppedProcess stopped(server);
  if (!stopped.Stopped()) return stopped.Stopped();
  // The clock starts after the stop, which has its own timeout; sending and waiting for the
  // acknowledgement share this one deadline.
  const auto deadline = Clock::now() + timeout;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The socket may take only part of the bytes, so each pass goes on from `sent`. MSG_NOSIGNAL
    // turns a closed peer into an EPIPE error where SIGPIPE would end the test program.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // A socket error also wakes poll(), and the next send() then reports it.
      if (::poll(&p, 1, RemainingMs(deadline)) == 1) continue;
      return ::testing::AssertionFailure() << "send stalled after " << sent << " of " << bytes.size()
                                           << " bytes while the server was stopped";
    }
    return ::testing::AssertionFailure() << "send: " << std::strerror(errno);
  }
  // SIOCOUTQ: bytes written but not yet acknowledged by the server's kernel.
  for (;;) {
    int unacknowledged = 0;
    if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) {
      return ::testing::AssertionFailure() << "SIOCOUTQ: " << std::strerror(errno);
    }
    if (unacknowledged == 0) break;
    if (Clock::now() > deadline) {
      return ::testing::AssertionFailure() << unacknowledged << " of " << bytes.size()
                                           << " bytes not taken into the stopped server's receive buffer";
    }
    std::this_thread::sleep_for(1ms);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
