#pragma once
// Long instructions that the server reads whole. The server takes each read
// of a connection as one instruction, and TCP may hand it a long write in
// several pieces (a busy machine makes that likely). While the server is
// stopped, the whole write collects in its receive buffer, so that its first
// read after it continues takes all of it (up to 262,144 bytes).

#include <sys/types.h>

#include <chrono>
#include <string_view>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// Stops a process (SIGSTOP) and waits until every thread of it stands still;
// continues it (SIGCONT) when destroyed.
class StoppedProcess {
 public:
  explicit StoppedProcess(pid_t pid, std::chrono::milliseconds timeout = 5s);
  ~StoppedProcess();
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;

  // Success once every thread was seen stopped.
  const ::testing::AssertionResult& Stopped() const { return stopped_; }

 private:
  pid_t pid_;
  ::testing::AssertionResult stopped_ = ::testing::AssertionFailure();
};

// Writes `bytes` on a connected non-blocking socket while the server is
// stopped, and continues it once the peer's kernel has acknowledged every
// byte, that is, once all of them wait in the server's receive buffer.
::testing::AssertionResult SendAsOneRead(int fd, pid_t server, std::string_view bytes,
                                         std::chrono::milliseconds timeout = 10s);

}  // namespace e2e
