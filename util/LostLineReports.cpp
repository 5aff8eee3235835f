// Lost log lines reported on standard output, counted within each second.
#include "util/LostLineReports.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "toolkit/runtime/StandardError.h"

std::string LostLineReport(std::string_view message, std::size_t moreLines) {
  std::string report = "File handling error occurred. Details: ";
  report += message;
  if (moreLines > 0) report += " (" + std::to_string(moreLines) + " more lines lost)";
  report += "\r\n";
  return report;
}

std::string TLostLineCount::Lost(std::string_view message, TClock::time_point now) {
  if (lastReport_ && now < *lastReport_ + kQuietTime) {
    ++counted_;
    countedMessage_ = message;
    return {};
  }
  std::string report = LostLineReport(message, counted_);
  counted_ = 0;
  lastReport_ = now;
  return report;
}

std::string TLostLineCount::Flush(TClock::time_point now, bool atEnd) {
  if (counted_ == 0 || (!atEnd && now < *lastReport_ + kQuietTime)) return {};
  // The last line counted is the one this report names; the others are "more".
  std::string report = LostLineReport(countedMessage_, counted_ - 1);
  counted_ = 0;
  lastReport_ = now;
  return report;
}

std::optional<TLostLineCount::TClock::time_point> TLostLineCount::FlushDue() const {
  if (counted_ == 0) return std::nullopt;
  return *lastReport_ + kQuietTime;
}

namespace {

TLostLineCount& ProcessCount() {
  static TLostLineCount count;
  return count;
}

void Write(const std::string& report) {
  if (!report.empty()) (void)WriteWithoutWaiting(STDOUT_FILENO, report);
}

void FlushAtExit() {
  try {
    Write(ProcessCount().Flush(TLostLineCount::TClock::now(), /*atEnd=*/true));
  } catch (...) {
    // Without memory for the report there is none.
  }
}

bool flushArmed = false;

// Writes the count once its second is over, by a timer of the event loop;
// without an event loop it waits for the next loss or the exit.
void ArmFlush() {
  const auto due = ProcessCount().FlushDue();
  if (flushArmed || !due || !QCoreApplication::instance()) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - TLostLineCount::TClock::now());
  flushArmed = true;
  QTimer::singleShot(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                     QCoreApplication::instance(), [] {
                       flushArmed = false;
                       try {
                         Write(ProcessCount().Flush(TLostLineCount::TClock::now()));
                         ArmFlush();  // the timer came early
                       } catch (...) {
                       }
                     });
}

}  // namespace

void ReportLostLogLine(std::string_view message) noexcept {
  try {
    static const bool flushAtExit = std::atexit(FlushAtExit) == 0;
    (void)flushAtExit;
    Write(ProcessCount().Lost(message, TLostLineCount::TClock::now()));
    ArmFlush();
  } catch (...) {
    // Without memory for the report there is none.
  }
}
