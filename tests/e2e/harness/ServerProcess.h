#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// How a finished server process ended.
struct ExitStatus {
  bool exited = false;  // left through exit(); otherwise killed by a signal
  int code = -1;        // exit code, when exited
  int signal = 0;       // signal number, when killed
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// The real tobrel binary, started in a working directory of its own on the
// X display of the environment (QT_QPA_PLATFORM=xcb, LC_ALL=C.UTF-8). Its
// standard output and error go to files beside that directory. A process still
// running at destruction is killed; the temporary files are removed unless
// KeepFiles() was called or TOBREL_E2E_KEEP is set.
class ServerProcess {
 public:
  // Starts the server in a fresh temporary directory, or in workDir when given
  // (to start a second server where an earlier one ran), with these
  // command-line arguments after the program's name, and with both limits
  // of open files set to openFilesLimit when it is not 0.
  explicit ServerProcess(std::filesystem::path workDir = {}, std::vector<std::string> arguments = {},
                         unsigned long openFilesLimit = 0);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  static std::filesystem::path BinaryPath();

  pid_t Pid() const { return pid_; }
  const std::filesystem::path& WorkDir() const { return workDir_; }
  // Where this object keeps the server's stdout.txt and stderr.txt.
  const std::filesystem::path& FilesDir() const { return ownDir_; }
  std::filesystem::path LogPath() const;

  std::string LogText() const;  // empty when there is no log file
  std::vector<std::string> Messages() const;
  std::string StdoutText() const;
  std::string StderrText() const;

  // Polls the log until the predicate holds for its messages.
  ::testing::AssertionResult WaitForLog(const std::function<bool(const std::vector<std::string>&)>& holds,
                                        const std::string& what, std::chrono::milliseconds timeout = 5s);
  ::testing::AssertionResult WaitForMessage(const std::string& message, std::chrono::milliseconds timeout = 5s);
  // Waits until the message has been logged at least count times.
  ::testing::AssertionResult WaitForMessageCount(const std::string& message, std::size_t count,
                                                 std::chrono::milliseconds timeout = 5s);
  // Waits for "Server listening" in a log this server has written (a log left
  // in the directory by an earlier run does not count); fails early when the
  // process ends or the endpoint reports an error instead.
  ::testing::AssertionResult WaitUntilListening(std::chrono::milliseconds timeout = 10s);

  bool IsRunning();
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = 5s);
  void Kill();

  void KeepFiles() { keep_ = true; }
  // Writes the log, standard output and error to a failure report.
  void Describe(std::ostream& out) const;

 private:
  void Start();
  std::string ReadFile(const std::filesystem::path& file) const;

  std::filesystem::path ownDir_;  // created by this object: stdout, stderr, default work dir
  std::filesystem::path workDir_;
  std::vector<std::string> arguments_;
  unsigned long openFilesLimit_ = 0;
  std::string earlierLog_;  // the log found in workDir_ before the start
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  bool keep_ = false;
};

}  // namespace e2e
