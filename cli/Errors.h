#pragma once

#include <stdexcept>
#include <string>

namespace tobrel::cli {

// The program's exit statuses; the manual page lists them too.
enum class ExitCode : int {
  kOk = 0,
  kFailure = 1,         // an unexpected error
  kUsage = 2,           // a wrong command line
  kNoServer = 3,        // no connection could be made
  kConnectionLost = 4,  // the connection closed (or a write failed) while something was still to do
  kTimeout = 5,         // a reply, or the awaited notifications, did not come in time
  kInput = 6,           // the script cannot be read, or holds an instruction the server cannot take
  kNoJson = 7,          // --json: the server does not speak JSON lines
  kErrorReply = 8,      // --json: a script ran to its end, and one of its replies at least was an error
};

// An error that ends the program with its exit status. main() catches it,
// prints the message and returns the status.
class CliError : public std::runtime_error {
 public:
  CliError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ExitCode Code() const { return code_; }

 private:
  ExitCode code_;
};

}  // namespace tobrel::cli
