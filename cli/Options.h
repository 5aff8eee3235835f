#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobrel::cli {

// How a replay spaces its instructions.
enum class Pace {
  kAnswers,  // each as soon as the one before has its outcome
  kLog,      // as far apart as the log's stamps say, in whole seconds
};

struct Options {
  std::string host = "127.0.0.1";
  std::uint16_t port = 1500;
  std::optional<std::string> scriptFile;  // "-" for standard input
  std::chrono::milliseconds replyTimeout{5000};
  std::chrono::milliseconds quietTime{300};
  std::size_t events = 0;
  std::optional<std::chrono::milliseconds> eventsTimeout;  // none: wait as long as it takes
  // Checks before sending; none: at the prompt yes, in a script no.
  std::optional<bool> check;
  // Replay of a server's log ("-" for standard input).
  std::optional<std::string> replayFile;
  std::optional<std::size_t> stopAt;  // stop before this instruction, counted from 1
  bool withQuit = false;              // also send a quit the log holds
  Pace pace = Pace::kAnswers;
  bool list = false;  // print what would be replayed, send nothing
  bool json = false;  // speak JSON lines
  bool help = false;
  bool version = false;
};

// Reads the command line (the program name first). Throws CliError(kUsage)
// with a message that names the offending option, or the options that do
// not go together.
Options ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace tobrel::cli
