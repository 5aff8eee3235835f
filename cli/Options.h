#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tobrel::cli {

struct Options {
  std::string host = "127.0.0.1";
  std::uint16_t port = 1500;
  std::optional<std::string> scriptFile;  // "-" for standard input
  std::chrono::milliseconds replyTimeout{5000};
  std::chrono::milliseconds quietTime{300};
  std::size_t events = 0;
  std::optional<std::chrono::milliseconds> eventsTimeout;  // none: wait as long as it takes
  bool help = false;
  bool version = false;
};

// Reads the command line (the program name first). Throws CliError(kUsage)
// with a message that names the offending option.
Options ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace tobrel::cli
