/*
 * Runs a command as a child process, gathers its standard output through a pipe and then reaps it.
 * One deadline covers both the reading and the waiting for the exit.
 */
#include "harness/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void ExecChild(const std::vector<std::string>& argv, int outFd) {
  // The copy made by dup2 does not inherit close-on-exec, so standard output survives execvp while
  // the original pipe ends are closed by it.
  dup2(outFd, STDOUT_FILENO);
  int devNull = open("/dev/null", O_RDONLY);
  if (devNull >= 0) dup2(devNull, STDIN_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached when execvp fails; 127 is the shell's code for a command not found. _exit skips the
  // exit handlers and stdio buffers copied from the test process, which would otherwise run or be
  // flushed twice.
  _exit(127);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  CommandResult result;
  int pipeFds[2];
  if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return result;

  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return result;
  }
  if (pid == 0) ExecChild(argv, pipeFds[1]);
  // While the parent held a write end, read() could not report end of file and the loop would last
  // until the deadline.
  close(pipeFds[1]);

  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    int ready = poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buf, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);

  int status = 0;
  for (;;) {
    // Reaping is tried before the deadline check, so a child that has already ended is not
    // reported as timed out. One that closed its output early may keep running until the deadline.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (RemainingMs(deadline) == 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by a signal leaves exitCode at -1 with timedOut false.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace e2e
