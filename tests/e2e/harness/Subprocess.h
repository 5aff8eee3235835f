#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct CommandResult {
  bool timedOut = false;
  int exitCode = -1;   // -1 when the command did not exit normally
  std::string output;  // everything it wrote to standard output
};

// Runs a helper command (xdotool, import, ...) and collects its standard
// output; standard error goes to the test's own. A command still running at
// the deadline is killed.
CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace e2e
