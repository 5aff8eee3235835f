// Lost log lines reported on standard output, counted within each second.
#include "util/LostLineReports.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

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

std::function<void(TLostLineCount::TClock::time_point)>& FlushScheduler() {
  static std::function<void(TLostLineCount::TClock::time_point)> scheduler;
  return scheduler;
}

bool flushScheduled = false;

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

void ScheduleFlush() {
  const auto due = ProcessCount().FlushDue();
  if (flushScheduled || !due || !FlushScheduler()) return;
  flushScheduled = true;
  FlushScheduler()(*due);
}

}  // namespace

void ReportLostLogLine(std::string_view message) noexcept {
  try {
    static const bool flushAtExit = std::atexit(FlushAtExit) == 0;
    (void)flushAtExit;
    Write(ProcessCount().Lost(message, TLostLineCount::TClock::now()));
    ScheduleFlush();
  } catch (...) {
    // Without memory for the report there is none.
  }
}

void SetLostLineFlushScheduler(std::function<void(TLostLineCount::TClock::time_point due)> scheduler) {
  FlushScheduler() = std::move(scheduler);
  flushScheduled = false;
}

void FlushLostLineCount() noexcept {
  try {
    flushScheduled = false;
    Write(ProcessCount().Flush(TLostLineCount::TClock::now()));
    ScheduleFlush();
  } catch (...) {
    // Without memory for the report there is none.
  }
}
