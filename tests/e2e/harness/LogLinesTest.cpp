/*
 * Pins down the log parser bottom up: first the cutting into lines, then the stamp of a single
 * line, then the joining of lines into messages. The inputs are literal texts, so neither a server
 * nor a file is needed.
 */
#include "harness/LogLines.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(SplitLogLines, CutsAtCrLfOnly) {
  // A final CR LF adds no empty line, but a CR LF with nothing before it does; a lone CR or LF
  // stays inside its line.
  const SplitCase cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\nb\rc\r\n", {"a\nb\rc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLogLines(c.text), c.lines) << c.text;
}

TEST(SplitStamp, AcceptsDateAndTimeOrTheDateAloneAtMidnight) {
  auto line = SplitStamp("12/21/25 15:07:09 -> Server listening");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->stamp, "12/21/25 15:07:09");
  EXPECT_EQ(line->message, "Server listening");
  // Years count from 1900 and months from 0, hence 125 for 2025 and 11 for December.
  EXPECT_EQ(line->time.tm_year, 125);
  EXPECT_EQ(line->time.tm_mon, 11);
  EXPECT_EQ(line->time.tm_mday, 21);
  EXPECT_EQ(line->time.tm_hour, 15);
  EXPECT_EQ(line->time.tm_min, 7);
  EXPECT_EQ(line->time.tm_sec, 9);

  auto midnight = SplitStamp("03/02/26 -> Received: ");
  ASSERT_TRUE(midnight);
  EXPECT_EQ(midnight->stamp, "03/02/26");
  EXPECT_EQ(midnight->message, "Received: ");
  EXPECT_EQ(midnight->time.tm_hour, 0);

  // One second after midnight is the earliest time that is written out; an empty message after the
  // arrow is still valid.
  auto empty = SplitStamp("01/01/26 00:00:01 -> ");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->message, "");
}

TEST(SplitStamp, RejectsMalformedStamps) {
  // The midnight, month, day and hour 24 lines match the pattern and are turned down by the value
  // checks after it; the others already fail the pattern, which is anchored at the start of the
  // line.
  const char* const lines[] = {
      "Server listening",
      "12/21/25 00:00:00 -> midnight must be the date alone",
      "13/01/25 10:00:00 -> month 13",
      "00/01/25 10:00:00 -> month 0",
      "12/00/25 10:00:00 -> day 0",
      "12/21/25 24:00:00 -> hour 24",
      "12/21/2025 15:07:09 -> four-digit year",
      "12/21/25 3:07:09 -> hour without leading zero",
      "12/21/25 15:07:09 ->no blank after the arrow",
      "12/21/25 15:07:09 - > broken arrow",
      " 12/21/25 15:07:09 -> leading blank",
  };
  for (const char* line : lines) EXPECT_FALSE(SplitStamp(line)) << line;
}

TEST(LogMessages, JoinsUnstampedLinesOntoTheMessageBefore) {
  // Four lines make three messages: the third line has no stamp and goes back onto "Received: Foo
  // a b" together with its CR LF.
  const std::string log =
      "12/21/25 15:07:09 -> Server listening\r\n"
      "12/21/25 15:07:10 -> Received: Foo a b\r\n"
      "Foo a b\r\n"
      "12/21/25 15:07:10 -> Wrong instruction format: x\r\n";
  EXPECT_EQ(LogMessages(log),
            (std::vector<std::string>{"Server listening", "Received: Foo a b\r\nFoo a b", "Wrong instruction format: x"}));
}

TEST(LogMessages, KeepsAnUnstampedFirstLineAsAMessageOfItsOwn) {
  // There is no earlier message to continue here, so the text is kept rather than dropped.
  EXPECT_EQ(LogMessages("garbage\r\n12/21/25 15:07:09 -> Server listening\r\n"),
            (std::vector<std::string>{"garbage", "Server listening"}));
}

}  // namespace
}  // namespace e2e
