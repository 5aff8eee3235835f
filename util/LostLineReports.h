#pragma once
// Reports of log lines that could not be written, on standard output. A log
// on a full disk loses every line, and a report per line would put as much on
// standard output as the log was meant to hold; so the first line lost is
// reported at once and the further lines lost within the second after a
// report are counted and reported together:
//
//   File handling error occurred. Details: Disk Full\r\n
//   File handling error occurred. Details: Disk Full (37 more lines lost)\r\n
//
// Each report stands for one lost line (whose error it names) and N more lost
// without a report of their own. The count is reported by the next report,
// which comes with the next lost line after the second is over, or when the
// second is over (a timer of the event loop, see SetLostLineFlushScheduler),
// or at the program's exit, whichever is first; so a burst followed by no
// more losses is reported too.
// Reports are written without waiting: what standard output cannot take at
// once (a full pipe nobody reads) is dropped.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// "File handling error occurred. Details: " + message, then
// " (N more lines lost)" when N is above 0, then CR LF.
std::string LostLineReport(std::string_view message, std::size_t moreLines);

// The counting of lost lines, with time given by the caller.
class TLostLineCount {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kQuietTime{1};

  // A line was lost with this error message. Returns the report to write
  // now, or empty when the line is counted for a later report.
  std::string Lost(std::string_view message, TClock::time_point now);
  // The report of the counted lines once the second after the last report is
  // over (at any time when `atEnd`); empty when there is none or not yet.
  std::string Flush(TClock::time_point now, bool atEnd = false);
  // When Flush has a report to give; empty while nothing is counted.
  std::optional<TClock::time_point> FlushDue() const;

 private:
  std::optional<TClock::time_point> lastReport_;
  std::size_t counted_ = 0;
  std::string countedMessage_;  // the error of the last line counted
};

// Reports a lost log line of the process on standard output (see above).
void ReportLostLogLine(std::string_view message) noexcept;

// Takes what asks for a call of FlushLostLineCount at a given time (the
// program's event loop); called whenever a count begins. Without one, a
// count waits for the next loss or the exit.
void SetLostLineFlushScheduler(std::function<void(TLostLineCount::TClock::time_point due)> scheduler);
// Writes the count of lost lines once its second is over; asks for another
// call when it comes early.
void FlushLostLineCount() noexcept;
