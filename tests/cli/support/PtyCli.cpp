#include "support/PtyCli.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "harness/Printable.h"

namespace cli_e2e {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtyCli::PtyCli(const std::vector<std::string>& args) {
  char pattern[] = "/tmp/tobrel-cli-home-XXXXXX";
  // Each object gets an empty home, so no test sees another's history file or touches the user's
  // own.
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;

  const std::string binary = CliBinary();
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  // The child gets the terminal as its standard input, output and error, with the size already set
  // when it starts. The environment changes below happen in the child alone.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("TERM", "xterm", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

PtyCli::~PtyCli() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  // The directory goes after the program has ended, as a running one could still write there. The
  // error code keeps remove_all from reporting failures by throwing inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

void PtyCli::Type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    // The terminal may take only part of the keys, so the rest is sent in further rounds. A failed
    // write ends the call silently and shows up as a later WaitFor that fails.
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

::testing::AssertionResult PtyCli::EndInput(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (master_ >= 0) {
    termios mode{};
    if (::tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) {
      Type("\x04");
      return ::testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) break;
    Collect(std::min(RemainingMs(deadline), 20));
  }
  return ::testing::AssertionFailure() << "the line editor did not take the terminal within " << timeout.count()
                                       << " ms";
}

void PtyCli::Collect(int timeoutMs) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return;
  char buf[4096];
  // One read for each poll: this descriptor is blocking, and a second read with nothing there
  // would hang.
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    // The terminal's other side is gone (EIO once the program has ended).
    ::close(master_);
    master_ = -1;
  }
}

::testing::AssertionResult PtyCli::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Starts behind the last match, so repeated text needs a repeated appearance. With
    // "OK\r\nOK\r\n" on the terminal, the first wait for "OK\r\n" moves matched_ to 4 and the
    // second to 8.
    const std::size_t at = output_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return ::testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline || master_ < 0) break;
    Collect(std::min(RemainingMs(deadline), 50));
  }
  return ::testing::AssertionFailure() << "the terminal did not show " << e2e::Printable(text) << " within "
                                       << timeout.count() << " ms; after the last match it shows "
                                       << e2e::Printable(output_.substr(std::min(matched_, output_.size())));
}

CliResult PtyCli::Finish(std::chrono::milliseconds timeout) {
  CliResult result;
  // Elapsed time counts from this call, not from the program's start as in CliProcess.
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  int status = 0;
  for (;;) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      result.timedOut = true;
      break;
    }
    Collect(20);
  }
  pid_ = -1;
  // Picks up what the program wrote just before it ended. The rounds are limited, so a terminal
  // that stays open cannot hold up the test.
  for (int i = 0; i < 10 && master_ >= 0; ++i) Collect(20);
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = output_;
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return result;
}

}  // namespace cli_e2e
