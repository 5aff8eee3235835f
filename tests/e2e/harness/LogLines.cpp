/*
 * Turns the raw text of a log into messages in two steps: SplitLogLines cuts it at CR LF, and
 * SplitStamp then decides for each line whether it starts a message. LogMessages joins both,
 * gluing lines without a valid stamp onto the message before them. The functions keep no state
 * between calls, so a growing log is simply parsed again from its start.
 */
#include "harness/LogLines.h"

#include <regex>

namespace e2e {

namespace {

const std::string kLineEnd = "\r\n";
const std::string kSeparator = " -> ";

int Number(const std::csub_match& digits) { return std::stoi(digits.str()); }

}  // namespace

std::vector<std::string> SplitLogLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kLineEnd, start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

std::optional<StampedLine> SplitStamp(std::string_view line) {
  // The time group is optional as a whole; for a date alone m[4] to m[6] stay unmatched and the
  // time fields keep their zeros.
  static const std::regex stampPattern(R"(^(\d\d)/(\d\d)/(\d\d)(?: (\d\d):(\d\d):(\d\d))? -> )");
  std::cmatch m;
  if (!std::regex_search(line.data(), line.data() + line.size(), m, stampPattern)) return std::nullopt;

  StampedLine out;
  // std::tm counts months from 0 and years from 1900: "12/21/25" gives 11, 21 and 125.
  out.time.tm_mon = Number(m[1]) - 1;
  out.time.tm_mday = Number(m[2]);
  out.time.tm_year = Number(m[3]) + 100;  // two-digit years of this century
  if (m[4].matched) {
    out.time.tm_hour = Number(m[4]);
    out.time.tm_min = Number(m[5]);
    out.time.tm_sec = Number(m[6]);
    // Exactly midnight is written as the date alone.
    if (out.time.tm_hour == 0 && out.time.tm_min == 0 && out.time.tm_sec == 0) return std::nullopt;
  }
  if (out.time.tm_mon < 0 || out.time.tm_mon > 11 || out.time.tm_mday < 1 || out.time.tm_mday > 31 || out.time.tm_hour > 23 ||
      out.time.tm_min > 59 || out.time.tm_sec > 60) {
    return std::nullopt;
  }
  // A negative value leaves it to mktime to find out whether summer time applies.
  out.time.tm_isdst = -1;

  // The match includes the separator: for "03/02/26 -> x" it is 12 long, which leaves 8 for the
  // stamp.
  std::size_t stampLength = static_cast<std::size_t>(m.length(0)) - kSeparator.size();
  out.stamp = std::string(line.substr(0, stampLength));
  out.message = std::string(line.substr(stampLength + kSeparator.size()));
  return out;
}

std::vector<std::string> LogMessages(std::string_view text) {
  std::vector<std::string> messages;
  for (const auto& line : SplitLogLines(text)) {
    if (auto stamped = SplitStamp(line)) {
      messages.push_back(stamped->message);
    } else if (!messages.empty()) {
      // Splitting removed the CR LF, so it is put back to restore the message as it was written.
      messages.back() += kLineEnd + line;
    } else {
      messages.push_back(line);
    }
  }
  return messages;
}

}  // namespace e2e
