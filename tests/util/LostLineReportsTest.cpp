#include "util/LostLineReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = TLostLineCount::TClock;

const std::string kFull = "File handling error occurred. Details: Disk Full\r\n";

// The lines a text of reports stands for: one per report and its "N more".
std::size_t LinesReported(const std::string& reports) {
  static const std::regex report("File handling error occurred\\. Details: [^\\r]*?(?: \\((\\d+) more lines lost\\))?\\r\\n");
  std::size_t lines = 0;
  for (auto it = std::sregex_iterator(reports.begin(), reports.end(), report); it != std::sregex_iterator(); ++it) {
    lines += 1 + ((*it)[1].matched ? std::stoul((*it)[1].str()) : 0);
  }
  return lines;
}

TEST(LostLineReport, NamesTheErrorAndTheLinesLostBesides) {
  EXPECT_EQ(LostLineReport("Disk Full", 0), kFull);
  EXPECT_EQ(LostLineReport("File not open", 37), "File handling error occurred. Details: File not open (37 more lines lost)\r\n");
}

TEST(LostLineCount, FirstLineAtOnceTheRestOfTheSecondCountedAndToldWhenItIsOver) {
  TLostLineCount count;
  const Clock::time_point t0{};
  EXPECT_EQ(count.Lost("Disk Full", t0), kFull);
  EXPECT_FALSE(count.FlushDue());
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(count.Lost("Disk Full", t0 + i * 100ms), "") << i;
  EXPECT_EQ(count.FlushDue(), t0 + 1s);
  EXPECT_EQ(count.Flush(t0 + 999ms), "") << "the second is not over";
  // The last line counted is the report's own; the four before it are "more".
  EXPECT_EQ(count.Flush(t0 + 1s), "File handling error occurred. Details: Disk Full (4 more lines lost)\r\n");
  EXPECT_FALSE(count.FlushDue());
  EXPECT_EQ(count.Flush(t0 + 5s), "");
  // That report began a second of its own.
  EXPECT_EQ(count.Lost("Disk Full", t0 + 1500ms), "");
  EXPECT_EQ(count.Flush(t0 + 2s), kFull) << "a single line counted reads as a report of its own";
}

TEST(LostLineCount, ALossAfterTheSecondCarriesTheCountItself) {
  TLostLineCount count;
  const Clock::time_point t0{};
  EXPECT_EQ(count.Lost("Disk Full", t0), kFull);
  EXPECT_EQ(count.Lost("Disk Full", t0 + 200ms), "");
  EXPECT_EQ(count.Lost("Disk Full", t0 + 900ms), "");
  // The flush came late (the event loop was busy): the next loss reports both.
  EXPECT_EQ(count.Lost("File not open", t0 + 1200ms),
            "File handling error occurred. Details: File not open (2 more lines lost)\r\n");
  EXPECT_FALSE(count.FlushDue());
}

TEST(LostLineCount, AtTheEndTheCountIsToldAtOnce) {
  TLostLineCount count;
  const Clock::time_point t0{};
  EXPECT_EQ(count.Flush(t0, /*atEnd=*/true), "") << "nothing lost, nothing said";
  count.Lost("Disk Full", t0);
  count.Lost("Disk Full", t0 + 10ms);
  count.Lost("Disk Full", t0 + 20ms);
  EXPECT_EQ(count.Flush(t0 + 30ms, /*atEnd=*/true),
            "File handling error occurred. Details: Disk Full (1 more lines lost)\r\n");
}

// A flood of losses, as from a full disk under a busy client: a handful of
// reports a second, and together they account for every line.
TEST(LostLineCount, AFloodGivesAboutOneReportASecondAndLosesNoCount) {
  TLostLineCount count;
  const Clock::time_point t0{};
  std::string reports;
  constexpr int kLines = 10 * 1000;  // 1,000 a second for 10 s
  for (int i = 0; i < kLines; ++i) {
    const Clock::time_point now = t0 + i * 1ms;
    if (const auto due = count.FlushDue(); due && *due <= now) reports += count.Flush(now);  // the timer
    reports += count.Lost("Disk Full", now);
  }
  reports += count.Flush(t0 + 10s, /*atEnd=*/true);
  EXPECT_EQ(LinesReported(reports), static_cast<std::size_t>(kLines));
  const auto reportCount = std::count(reports.begin(), reports.end(), '\n');
  EXPECT_GE(reportCount, 10);
  EXPECT_LE(reportCount, 12) << reports;
}

}  // namespace
