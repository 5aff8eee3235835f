/*
 * Checks the text LogMsg and DateStamp produce, and what reaches standard output when a log line
 * cannot be written. The LogTest fixture sets the default format settings from C.UTF-8 and puts
 * the old ones back, so a test that switches formats does not affect the next. LogCapture supplies
 * the logged bytes, while StdoutCapture diverts fd 1 for tests that read a loss report. Stamps are
 * compared with a pattern, or with the seconds from just before the call until now, because the
 * clock may tick in between. Losses are provoked by closing F_DEBUG or by pointing it at
 * /dev/full.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "support/CaseName.h"
#include "support/LogCapture.h"
#include "toolkit/runtime/FormatSettings.h"
#include "util/LostLineReports.h"
#include "util/common.h"

namespace {

// Sends standard output (fd 1) into a pipe until Finish, which hands back
// every byte written meanwhile.
class StdoutCapture {
 public:
  StdoutCapture() {
    // Text still waiting in the stdio buffer would otherwise go into the pipe at a later flush and
    // count as captured output.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int ends[2];
    if (pipe(ends) != 0) ADD_FAILURE() << "pipe failed";
    readEnd_ = ends[0];
    // Available reads while fd 1 still holds the write end open, so an empty pipe has to return -1
    // at once; a blocking read would wait forever.
    fcntl(readEnd_, F_SETFL, O_NONBLOCK);
    dup2(ends[1], STDOUT_FILENO);
    // Fd 1 is now this process's one write end, so restoring it in Finish also closes the pipe for
    // writing.
    close(ends[1]);
  }
  ~StdoutCapture() { Finish(); }
  // What was written so far; standard output stays captured.
  const std::string& Available() {
    // Text accumulates in text_, so each call returns everything since the start and not just the
    // new part. Nothing drains the pipe between calls, so the output has to fit the pipe's buffer
    // or the writer blocks.
    char buffer[4096];
    ssize_t got;
    while (readEnd_ >= 0 && (got = read(readEnd_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(got));
    return text_;
  }
  // Restores fd 1 before draining the pipe. The saved_ value of -1 marks the work as done, so a
  // second call, such as the destructor's after an explicit Finish, only returns the same text.
  std::string Finish() {
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      saved_ = -1;
      char buffer[4096];
      ssize_t got;
      while ((got = read(readEnd_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(got));
      close(readEnd_);
    }
    return text_;
  }

 private:
  int saved_ = -1;
  int readEnd_ = -1;
  std::string text_;
};

std::tm LocalNow(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// The time-stamp texts possible for a call made between `before` and now.
bool StampOfThisMoment(const std::string& stamp, std::time_t before) {
  // The clock is read again on each pass and the end is inclusive. A call begun at 12:00:00.9 and
  // checked at 12:00:01.1 may bear either second, and both are tried.
  for (std::time_t t = before; t <= std::time(nullptr); ++t)
    if (stamp == DateTimeToStr(LocalNow(t))) return true;
  return false;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved first, because the next statement replaces settings that the whole process shares.
    saved_ = DefaultFormatSettings();
    SetDefaultFormatSettings(ReadLocaleFormatSettings("C.UTF-8"));
  }
  void TearDown() override { SetDefaultFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

TEST_F(LogTest, LineIsStampArrowMessageCrLf) {
  LogCapture log;
  const std::time_t before = std::time(nullptr);
  LogMsg("Server listening");
  const std::string raw = log.Raw();
  // The time is optional in the pattern, so a stamp with the date alone also matches; the check
  // after it ties the text to the actual moment.
  static const std::regex line(R"(^(\d\d/\d\d/\d\d)( \d\d:\d\d:\d\d)? -> Server listening\r\n$)");
  EXPECT_TRUE(std::regex_match(raw, line)) << raw;
  EXPECT_TRUE(StampOfThisMoment(raw.substr(0, raw.find(" -> ")), before)) << raw;
}

TEST_F(LogTest, LinesFollowEachOtherInOrder) {
  LogCapture log;
  LogMsg("one");
  LogMsg("two");
  LogMsg("three");
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"one", "two", "three"}));
}

struct MessageCase {
  const char* title;
  std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the short title
// and not the bytes of the case, which may be 300,000 long.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.title; }

class LogMessageTest : public LogTest, public ::testing::WithParamInterface<MessageCase> {};

// The message is written byte for byte after the first " -> ", with nothing
// escaped or converted, and the entry ends in exactly one CR LF.
TEST_P(LogMessageTest, WritesTheMessageBytesUnchanged) {
  LogCapture log;
  const std::time_t before = std::time(nullptr);
  LogMsg(GetParam().message);
  const std::string raw = log.Raw();
  // The first arrow is the separator even when the message holds one: for "a -> b" the text after
  // it is still the whole message. Adding 4 skips the two blanks and the arrow.
  const size_t arrow = raw.find(" -> ");
  ASSERT_NE(arrow, std::string::npos) << raw;
  EXPECT_TRUE(StampOfThisMoment(raw.substr(0, arrow), before)) << raw;
  EXPECT_EQ(raw.substr(arrow + 4), GetParam().message + "\r\n");
}

// The explicit length 14 keeps the embedded NUL: "Received: " is 10 bytes, then FF, FE, 00 and x.
// Without it the string would end at the NUL. The UTF-8 literal is split before "e" because e is a
// hex digit and would be read as part of the \x9F escape.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LogMessageTest,
    ::testing::Values(MessageCase{"empty", ""}, MessageCase{"line breaks inside", "Received: a\r\nb\nc\rd"},
                      MessageCase{"UTF-8", "Clicked on Gr\xC3\xB6\xC3\x9F" "e\xE2\x9C\x93"},
                      MessageCase{"not UTF-8 and NUL", std::string("Received: \xFF\xFE\0x", 14)},
                      MessageCase{"arrow inside", "a -> b"}, MessageCase{"long", std::string(300000, 'L')}),
    NameFromTitle<OtherCharacters::kUnderscored>{});

TEST_F(LogTest, EmptyMessageKeepsTheSeparatorBlank) {
  LogCapture log;
  LogMsg("");
  const std::string raw = log.Raw();
  // The tail is 6 bytes, 4 for " -> " and 2 for CR LF. The assertion stops a shorter text from
  // wrapping size() - 6 round to a huge offset.
  ASSERT_GE(raw.size(), 6u);
  EXPECT_EQ(raw.substr(raw.size() - 6), " -> \r\n");
}

TEST_F(LogTest, DateStampIsTheTimeTextArrowAndMessage) {
  const std::time_t before = std::time(nullptr);
  const std::string stamp = DateStamp("m");
  // The tail is 5 bytes, " -> " and the "m"; DateStamp adds no line end.
  ASSERT_GE(stamp.size(), 5u);
  EXPECT_EQ(stamp.substr(stamp.size() - 5), " -> m");
  EXPECT_TRUE(StampOfThisMoment(stamp.substr(0, stamp.size() - 5), before)) << stamp;
}

struct PatternCase {
  const char* title;
  const char* dateFormat;
  const char* timeFormat;
  const char* line;  // regular expression of the whole stamp
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.title; }

class LogPatternTest : public LogTest, public ::testing::WithParamInterface<PatternCase> {};

// A change of the format settings shows in the very next stamp, even within
// the second whose text is cached.
TEST_P(LogPatternTest, StampFollowsTheFormatSettings) {
  const PatternCase& c = GetParam();
  // Without this call no text would be cached yet, and the test would pass even if a format change
  // were ignored until the next second.
  DateStamp("warm the cache");
  SetDefaultFormatSettings(FormatSettingsFromPatterns(c.dateFormat, c.timeFormat));
  const std::string stamp = DateStamp("x");
  EXPECT_TRUE(std::regex_match(stamp, std::regex(c.line))) << c.title << ": " << stamp;
}

// The en_US case passes %r, a 12-hour time with an AM or PM mark, yet expects a stamp without that
// mark. With %-m, %-d and %-H the month, day and hour may be one digit, while minutes and seconds
// keep two.
INSTANTIATE_TEST_SUITE_P(
    Locales, LogPatternTest,
    ::testing::Values(PatternCase{"de_DE", "%d.%m.%Y", "%T", R"(^\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)? -> x$)"},
                      PatternCase{"en_US", "%m/%d/%Y", "%r", R"(^\d\d/\d\d/\d{4}( \d\d:\d\d:\d\d)? -> x$)"},
                      PatternCase{"no leading zeros", "%-m/%-d/%Y", "%-H.%M.%S",
                                  R"(^\d\d?/\d\d?/\d{4}( \d\d?\.\d\d\.\d\d)? -> x$)"}),
    NameFromTitle<OtherCharacters::kUnderscored>{});

TEST_F(LogTest, EnUsLocaleWhenInstalled) {
  // Installed locales differ between machines; newlocale returns a null handle for a missing one,
  // and the test is then skipped instead of failing.
  const locale_t probe = newlocale(LC_TIME_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  freelocale(probe);
  SetDefaultFormatSettings(ReadLocaleFormatSettings("en_US.UTF-8"));
  const std::string stamp = DateStamp("x");
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(^\d\d/\d\d/\d{4}( \d\d:\d\d:\d\d)? -> x$)"))) << stamp;
}

TEST_F(LogTest, AfterCloseTheLineIsReportedOnStandardOutput) {
  LogCapture log;
  LogMsg("kept");
  F_DEBUG.Close();
  const std::string before = log.Raw();

  StdoutCapture out;
  LogMsg("lost");
  // Finish runs before the comparison is reported, so a failure message goes to the real standard
  // output and not into the pipe.
  EXPECT_EQ(out.Finish(), "File handling error occurred. Details: File not open\r\n");
  EXPECT_EQ(log.Raw(), before);
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"kept"}));

  // No error state remains: once reopened, the next line is written.
  F_DEBUG.Rewrite();
  LogMsg("again");
  // Rewrite starts the log afresh, which is why "kept" is no longer listed.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"again"}));
}

TEST_F(LogTest, WriteFailureIsReportedWithItsText) {
  // On Linux /dev/full can be opened, but writes to it fail with ENOSPC, so the loss arises in the
  // write and not in the opening.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
  LogCapture log;
  F_DEBUG.AssignFile("/dev/full");
  F_DEBUG.Rewrite();
  std::optional<std::chrono::steady_clock::time_point> due;
  // Takes the place of the event loop's timer: it only notes when a flush is wanted, and the test
  // then sleeps until that time and flushes by hand.
  SetLostLineFlushScheduler([&](std::chrono::steady_clock::time_point when) { due = when; });
  StdoutCapture out;
  LogMsg("lost");
  LogMsg("lost too");
  LogMsg("lost as well");
  // The first loss is told at once; the two after it, within its second, are
  // told together once the second is over (by the event loop in the program).
  const std::string first = "File handling error occurred. Details: Disk Full\r\n";
  EXPECT_EQ(out.Available(), first);
  ASSERT_TRUE(due) << "no flush asked for";
  std::this_thread::sleep_until(*due);
  FlushLostLineCount();
  // Two lines were counted after the first report. One stands for the report itself, which leaves
  // "1 more".
  EXPECT_EQ(out.Finish(), first + "File handling error occurred. Details: Disk Full (1 more lines lost)\r\n");
  // The scheduler refers to the local variable due, so it must be removed before the test returns.
  SetLostLineFlushScheduler(nullptr);
  F_DEBUG.Close();
}

TEST_F(LogTest, ClosedStandardOutputDropsTheReport) {
  LogCapture log;
  F_DEBUG.Close();
  // Buffered text has to leave while fd 1 is still open, since a flush after the close would fail.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  close(STDOUT_FILENO);
  LogMsg("lost");  // must simply return
  dup2(saved, STDOUT_FILENO);
  close(saved);
  SUCCEED();
}

TEST_F(LogTest, StandardOutputWithoutReaderDropsTheReport) {
  LogCapture log;
  F_DEBUG.Close();
  struct sigaction previous {};
  struct sigaction byDefault {};
  // Set explicitly because the process may have inherited an ignored SIGPIPE, with which the test
  // would prove nothing.
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, &previous);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With its only read end closed, a write to the pipe fails with EPIPE and raises SIGPIPE.
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);

  LogMsg("lost");  // SIGPIPE with its default action would end the process here

  dup2(saved, STDOUT_FILENO);
  close(saved);
  sigset_t pending;
  sigpending(&pending);
  // A signal that was blocked during the write and left pending would strike once unblocked. This
  // is checked before the previous action returns, since setting a signal to ignored discards a
  // pending one.
  EXPECT_NE(sigismember(&pending, SIGPIPE), 1);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
