/*
 * Runs tobrel-cli as a child process, with a file as its standard input and a pipe each for
 * standard output and standard error. WaitForOutput and Finish both pump the pipes through Collect
 * into result_, so text read during a wait is still part of the final result. Finish reaps the
 * child and comes last, after any waits; RunCli is the short form for runs that need no step in
 * between.
 */
#include "support/CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "harness/Printable.h"

namespace cli_e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever".
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what the (non-blocking) descriptor has; closes it at its end.
void Drain(int& fd, std::string& into) {
  char buf[4096];
  // Reads until the pipe is empty, which shows as EAGAIN and leaves the descriptor open. On a
  // blocking descriptor this loop would hang.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes mean that all write ends are closed. The caller's descriptor becomes -1, which
    // takes it out of later polls.
    if (n == 0) {
      ::close(fd);
      fd = -1;
    }
    return;
  }
}

}  // namespace

std::string CliBinary() {
  // A variable that is set but empty counts as unset.
  if (const char* override = std::getenv("TOBREL_CLI"); override && *override) return override;
  return TOBREL_CLI_BINARY;
}

std::ostream& operator<<(std::ostream& out, const CliResult& r) {
  out << (r.timedOut ? "timed out" : "exit code " + std::to_string(r.exitCode)) << " after " << r.elapsed.count()
      << " ms; stdout " << e2e::Printable(r.out) << "; stderr " << e2e::Printable(r.err);
  return out;
}

TempFile::TempFile(const std::string& content) {
  // mkstemp replaces the X characters in this array, so it must be writable and holds the real
  // path afterwards.
  char pattern[] = "/tmp/tobrel-cli-e2e-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  path_ = pattern;
  // The temporary stream is flushed and closed at the end of this statement, so the content is in
  // the file before the constructor returns.
  std::ofstream(path_, std::ios::binary) << content;
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& stdinText) {
  {
    TempFile input(stdinText);  // removed below once the child has it open
    stdinPath_ = input.Path();
    int out[2], err[2];
    // Close-on-exec keeps these ends out of other programs started meanwhile; a stray write end
    // would hold back the end of the output. The copies made by dup2 lack the flag and survive
    // execv.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string binary = CliBinary();
    // These pointers refer into binary and args, which must stay unchanged until execv.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Opened before the fork, so the child can still read the text after the file's name is
    // removed.
    const int in = ::open(stdinPath_.c_str(), O_RDONLY | O_CLOEXEC);
    start_ = Clock::now();
    // The child exits with 127 if execv fails, which tests see as the exit code. The parent must
    // close its write ends, or the pipes would never report their end.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in, STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
    ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
    if (pid_ < 0) throw std::runtime_error("fork failed");
  }
}

CliProcess::~CliProcess() {
  // After Finish pid_ is -1, and kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

void CliProcess::Collect(int timeoutMs) {
  pollfd fds[2];
  nfds_t n = 0;
  if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
  // With both pipes closed there is nothing to poll; the short sleep keeps the loop in Finish from
  // spinning.
  if (n == 0) {
    ::usleep(static_cast<useconds_t>(std::min(timeoutMs, 20)) * 1000);
    return;
  }
  if (::poll(fds, n, timeoutMs) <= 0) return;
  if (outFd_ >= 0) Drain(outFd_, result_.out);
  if (errFd_ >= 0) Drain(errFd_, result_.err);
}

::testing::AssertionResult CliProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The search covers all output since the start, so text printed before the call also counts.
  while (result_.out.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || (outFd_ < 0 && errFd_ < 0)) {
      return ::testing::AssertionFailure() << "tobrel-cli did not print " << e2e::Printable(text) << " within "
                                           << timeout.count() << " ms; stdout " << e2e::Printable(result_.out)
                                           << "; stderr " << e2e::Printable(result_.err);
    }
    Collect(std::min(RemainingMs(deadline), 50));
  }
  return ::testing::AssertionSuccess();
}

CliResult CliProcess::Finish(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Checked without blocking, so that Collect keeps emptying the pipes. A child stuck writing to
    // a full pipe would never exit.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      result_.timedOut = true;
      break;
    }
    Collect(20);
  }
  result_.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
  pid_ = -1;
  while (outFd_ >= 0 || errFd_ >= 0) Collect(1000);
  // A child ended by a signal keeps the -1 that exitCode starts with.
  if (!result_.timedOut && WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  return result_;
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText, std::chrono::milliseconds timeout) {
  CliProcess cli(args, stdinText);
  return cli.Finish(timeout);
}

}  // namespace cli_e2e
