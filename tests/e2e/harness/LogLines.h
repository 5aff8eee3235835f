#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The server's log is a sequence of lines ending in CR LF; each line is a time
// stamp, " -> " and a message. With LC_ALL=C.UTF-8 the stamp reads
// "MM/DD/YY HH:MM:SS", or the date alone when the time is exactly 00:00:00.

// Cuts the text at every CR LF. A last piece without CR LF (a line still being
// written) is kept; the empty piece after a final CR LF is not.
std::vector<std::string> SplitLogLines(std::string_view text);

struct StampedLine {
  std::string stamp;    // without the " -> "
  std::string message;
  std::tm time{};       // the stamp's local date and time
};

// Splits one line into stamp and message; nothing when the line does not begin
// with a well-formed stamp and " -> ".
std::optional<StampedLine> SplitStamp(std::string_view line);

// The messages of the log in order. A message may itself hold CR LF, which
// spreads it over several lines: a line without a stamp continues the message
// before it.
std::vector<std::string> LogMessages(std::string_view text);

}  // namespace e2e
