#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cli_e2e {

using namespace std::chrono_literals;

// The tobrel-cli binary under test.
std::string CliBinary();

struct CliResult {
  bool timedOut = false;  // killed at the deadline
  int exitCode = -1;      // -1 when it did not exit normally
  std::string out;
  std::string err;
  std::chrono::milliseconds elapsed{0};
};

std::ostream& operator<<(std::ostream& out, const CliResult& r);

// tobrel-cli started with the arguments and the given standard input (a file
// holding stdinText, so not a terminal). Its output is collected as it comes.
class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const std::string& stdinText = "");
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Standard output holds the text within the timeout.
  ::testing::AssertionResult WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 5s);
  // Waits for the program to end, killing it at the deadline.
  CliResult Finish(std::chrono::milliseconds timeout = 10s);

 private:
  void Collect(int timeoutMs);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string stdinPath_;
  std::chrono::steady_clock::time_point start_;
  CliResult result_;
};

// Runs it to the end.
CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText = "",
                 std::chrono::milliseconds timeout = 10s);

// A file that is removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& content);
  ~TempFile();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace cli_e2e
