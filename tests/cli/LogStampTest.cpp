// Log stamps of several locales: the shape learnt from one stamp, the stamps
// it then recognises (the date alone at midnight too) and those it refuses.

#include "cli/LogStamp.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tobrel::cli {
namespace {

// A table of stamps from several locales drives these tests of the log stamp reader. For each row,
// a shape is learnt from one stamp and then matched against a second text, and the result must be
// either a time of day or nothing, as the row says. Two plain tests follow: one lists texts from
// which no shape can be learnt, the other cuts a log line into its stamp and message at the arrow.
// The rows share no state, since each learns its own shape.
struct StampCase {
  const char* label;
  const char* learnt;  // the first line's stamp
  const char* text;
  std::optional<int> secondOfDay;  // none: not a stamp of that shape
  const char* date = nullptr;      // the date part, when it is one
};

class StampOfAShape : public ::testing::TestWithParam<StampCase> {};

// Both checks before the early return are ASSERTs, because the lines after them dereference the
// optionals. Once has_value() agrees on both sides, a missing stamp means the row expected none
// and there is nothing more to compare.
TEST_P(StampOfAShape, IsRecognisedWithItsTimeOfDay) {
  const StampCase& c = GetParam();
  const std::optional<StampShape> shape = StampShape::Learn(c.learnt);
  ASSERT_TRUE(shape) << c.learnt;
  const std::optional<Stamp> stamp = shape->Match(c.text);
  ASSERT_EQ(stamp.has_value(), c.secondOfDay.has_value()) << c.text;
  if (!stamp) return;
  EXPECT_EQ(stamp->secondOfDay, *c.secondOfDay);
  // Rows that leave the date null, such as DotTimeSeparator, check only the time of day.
  if (c.date) {
    EXPECT_EQ(stamp->date, c.date);
  }
}

// Turns a clock time into seconds since midnight: At(3, 19, 5) is 10800 + 1140 + 5 = 11945.
constexpr int At(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// A date alone counts as second 0, and a shape learnt from such a date still accepts a later stamp
// with a time. Digit counts may vary in the hour (3 against 13), but date order, separators and
// the presence of seconds must stay as learnt. The labels become test names, so each must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Locales, StampOfAShape,
    ::testing::Values(
        StampCase{"C", "12/22/26 03:19:01", "12/22/26 03:19:05", At(3, 19, 5), "12/22/26"},
        StampCase{"CNextYear", "12/22/26 03:19:01", "01/01/27 23:59:59", At(23, 59, 59), "01/01/27"},
        StampCase{"CMidnightDateAlone", "12/22/26 03:19:01", "12/23/26", 0, "12/23/26"},
        StampCase{"CLearntAtMidnight", "12/23/26", "12/23/26 00:00:01", 1, "12/23/26"},
        StampCase{"GermanNoLeadingZero", "22.12.2026 3:19:01", "23.12.2026 13:00:00", At(13, 0, 0), "23.12.2026"},
        StampCase{"GermanMidnight", "22.12.2026 3:19:01", "23.12.2026", 0, "23.12.2026"},
        StampCase{"BlankPaddedDay", " 2.03.2026 09:05:00", "12.03.2026 09:05:00", At(9, 5, 0), "12.03.2026"},
        StampCase{"DotTimeSeparator", "2026-03-02 09.05.00", "2026-03-02 10.00.07", At(10, 0, 7)},
        StampCase{"UnicodeTimeSeparator", "2026-03-02 9\u223605\u223600", "2026-03-02 9\u223605\u223601",
                  At(9, 5, 1)},
        StampCase{"DateWithWords", "2026\u5e7403\u670802\u65e5 09:05:00", "2026\u5e7412\u670831\u65e5 23:00:00",
                  At(23, 0, 0)},
        StampCase{"OtherDateOrder", "12/22/26 03:19:01", "2026-12-22 03:19:01", std::nullopt},
        StampCase{"OtherSeparator", "12/22/26 03:19:01", "12.22.26 03:19:01", std::nullopt},
        StampCase{"TimeWithoutSeconds", "12/22/26 03:19:01", "12/22/26 03:19", std::nullopt},
        StampCase{"HourOutOfRange", "12/22/26 03:19:01", "12/22/26 24:00:00", std::nullopt},
        StampCase{"MixedSeparators", "12/22/26 03:19:01", "12/22/26 03:19.01", std::nullopt},
        StampCase{"Words", "12/22/26 03:19:01", "click Button1", std::nullopt},
        StampCase{"Empty", "12/22/26 03:19:01", "", std::nullopt},
        StampCase{"ControlByte", "12/22/26 03:19:01", "12/22/26\t03:19:01", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Learning fails on empty text, on words, on a control byte between date and time, and on a run of
// 80 digits, although digits alone are ordinary stamp characters.
TEST(StampShape, LearnsOnlyFromWhatCanBeAStamp) {
  EXPECT_FALSE(StampShape::Learn(""));
  EXPECT_FALSE(StampShape::Learn("Server listening"));
  EXPECT_FALSE(StampShape::Learn("12/22/26\r03:19:01"));
  EXPECT_FALSE(StampShape::Learn(std::string(80, '1')));
}

// The arrow includes the blank on each side. With the last blank present the message is empty but
// the split succeeds; without it there is no split at all. A second arrow stays in the message.
TEST(SplitAtArrow, CutsAtTheFirstArrow) {
  const auto parts = SplitAtArrow("12/22/26 03:19:01 -> Received: a -> b");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->stamp, "12/22/26 03:19:01");
  EXPECT_EQ(parts->message, "Received: a -> b");
  EXPECT_EQ(SplitAtArrow("12/22/26 03:19:01 -> ")->message, "");
  EXPECT_FALSE(SplitAtArrow("12/22/26 03:19:01 ->"));
}

}  // namespace
}  // namespace tobrel::cli
