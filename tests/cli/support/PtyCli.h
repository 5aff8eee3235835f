#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CliProcess.h"

namespace cli_e2e {

// tobrel-cli on a pseudo-terminal of 80 by 24, as a user at a terminal runs
// it (TERM=xterm, HOME in a directory of its own for the history file).
class PtyCli {
 public:
  explicit PtyCli(const std::vector<std::string>& args = {});
  ~PtyCli();
  PtyCli(const PtyCli&) = delete;
  PtyCli& operator=(const PtyCli&) = delete;

  // Keys as the terminal sends them: "\r" for Return, "\x04" for Ctrl-D,
  // "\x1b[A" for the up arrow.
  void Type(const std::string& keys);

  // Ctrl-D, typed once the line editor reads keys (the terminal out of its
  // line mode). Typed earlier, while the program still waits for a reply or
  // has printed its prompt but not yet taken the terminal, the terminal's own
  // line discipline would take it and the program would never see it.
  ::testing::AssertionResult EndInput(std::chrono::milliseconds timeout = 5s);

  // The terminal shows the text (escape sequences included) after everything
  // matched by earlier waits, within the timeout.
  ::testing::AssertionResult WaitFor(const std::string& text, std::chrono::milliseconds timeout = 5s);

  // Everything written to the terminal so far.
  const std::string& Output() const { return output_; }
  std::string HistoryFile() const { return home_ + "/.tobrel_cli_history"; }

  CliResult Finish(std::chrono::milliseconds timeout = 10s);

 private:
  void Collect(int timeoutMs);

  std::string home_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  std::size_t matched_ = 0;
};

}  // namespace cli_e2e
