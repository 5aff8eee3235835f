#include <locale.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/CaseName.h"
#include "toolkit/runtime/FormatSettings.h"

namespace {

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  std::tm normalised = t;
  std::mktime(&normalised);  // fills in the weekday and day of the year
  t.tm_wday = normalised.tm_wday;
  t.tm_yday = normalised.tm_yday;
  return t;
}

const std::tm kAfternoon = LocalTime(2025, 12, 21, 15, 7, 9);
const std::tm kMorning = LocalTime(2026, 3, 2, 9, 5, 0);

bool LocaleInstalled(const char* name) {
  const locale_t probe = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) return false;
  freelocale(probe);
  return true;
}

struct PatternCase {
  const char* title;
  const char* dateFormat;
  const char* timeFormat;
  std::tm time;
  const char* text;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.title; }

class FormatSettingsPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatSettingsPatternTest, RendersDateAndLongTime) {
  const PatternCase& c = GetParam();
  const TFormatSettings settings = FormatSettingsFromPatterns(c.dateFormat, c.timeFormat);
  EXPECT_EQ(DateTimeToStr(c.time, settings), c.text) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FormatSettingsPatternTest,
    ::testing::Values(
        PatternCase{"C", "%m/%d/%y", "%H:%M:%S", kAfternoon, "12/21/25 15:07:09"},
        PatternCase{"C morning", "%m/%d/%y", "%H:%M:%S", kMorning, "03/02/26 09:05:00"},
        PatternCase{"de_DE", "%d.%m.%Y", "%T", kAfternoon, "21.12.2025 15:07:09"},
        PatternCase{"de_DE morning", "%d.%m.%Y", "%T", kMorning, "02.03.2026 09:05:00"},
        // %r is the 12-hour clock, but the long time is always 24-hour, no AM/PM.
        PatternCase{"en_US", "%m/%d/%Y", "%r", kAfternoon, "12/21/2025 15:07:09"},
        PatternCase{"en_US morning", "%m/%d/%Y", "%r", kMorning, "03/02/2026 09:05:00"},
        PatternCase{"no leading zeros", "%-m/%-d/%Y", "%-H:%M:%S", kAfternoon, "12/21/2025 15:07:09"},
        PatternCase{"no leading zeros morning", "%-m/%-d/%Y", "%-I:%M:%S %p", kMorning, "3/2/2026 9:05:00"},
        PatternCase{"blank-padded hour", "%m/%d/%y", "%k:%M:%S", kMorning, "03/02/26 9:05:00"},
        PatternCase{"12-hour blank-padded", "%m/%d/%y", "%l:%M:%S %p", kAfternoon, "12/21/25 15:07:09"},
        PatternCase{"zero flag on %k", "%m/%d/%y", "%0k:%M:%S", kMorning, "03/02/26 09:05:00"},
        PatternCase{"dot separator", "%Y-%m-%d", "%H.%M.%S", kMorning, "2026-03-02 09.05.00"},
        PatternCase{"alternative digits modifier", "%Y-%m-%d", "%OH.%OM", kMorning, "2026-03-02 09.05.00"},
        PatternCase{"multi-byte separator", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
                    "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", kAfternoon,
                    "2025\xE5\xB9\xB4" "12\xE6\x9C\x88" "21\xE6\x97\xA5 15\xE6\x99\x82" "07\xE6\x99\x82" "09"},
        PatternCase{"hours followed by a conversion", "%m/%d/%y", "%H%M%S", kMorning, "03/02/26 09:05:00"},
        PatternCase{"literal percent before hours", "%m/%d/%y", "%%%H-%M", kMorning, "03/02/26 09-05-00"},
        PatternCase{"no hour conversion", "%m/%d/%y", "%M", kMorning, "03/02/26 09:05:00"},
        PatternCase{"quoted literal text in the date", "Day %d of %m, %Y", "%T", kMorning,
                    "Day 02 of 03, 2026 09:05:00"},
        PatternCase{"empty date pattern gives the C one", "", "%T", kMorning, "03/02/26 09:05:00"}),
    NameFromTitle<OtherCharacters::kUnderscored>{});

struct MidnightCase {
  int hour, minute, second;
  const char* text;
};

void PrintTo(const MidnightCase& c, std::ostream* os) { *os << c.hour << ":" << c.minute << ":" << c.second; }

class FormatSettingsMidnightTest : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(FormatSettingsMidnightTest, OmitsTheTimeOnlyAtExactlyMidnight) {
  const MidnightCase& c = GetParam();
  const TFormatSettings settings = FormatSettingsFromPatterns("%m/%d/%y", "%H:%M:%S");
  EXPECT_EQ(DateTimeToStr(LocalTime(2025, 12, 21, c.hour, c.minute, c.second), settings), c.text);
}

INSTANTIATE_TEST_SUITE_P(Times, FormatSettingsMidnightTest,
                         ::testing::Values(MidnightCase{0, 0, 0, "12/21/25"}, MidnightCase{0, 0, 1, "12/21/25 00:00:01"},
                                           MidnightCase{0, 1, 0, "12/21/25 00:01:00"},
                                           MidnightCase{1, 0, 0, "12/21/25 01:00:00"},
                                           MidnightCase{23, 59, 59, "12/21/25 23:59:59"}));

TEST(FormatSettingsPartsTest, DateAndTimeRenderSeparately) {
  const TFormatSettings settings = FormatSettingsFromPatterns("%d.%m.%Y", "%k.%M");
  EXPECT_EQ(FormatShortDate(kMorning, settings), "02.03.2026");
  EXPECT_EQ(FormatLongTime(kMorning, settings), "9.05.00");
  EXPECT_EQ(FormatLongTime(LocalTime(2026, 3, 2, 0, 0, 0), settings), "0.00.00");
  EXPECT_EQ(settings.TimeSeparator, ".");
  EXPECT_FALSE(settings.HourLeadingZero);
}

TEST(FormatSettingsLocaleTest, CLocaleGivesTheCPatterns) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    const TFormatSettings settings = ReadLocaleFormatSettings(name);
    EXPECT_EQ(settings.ShortDateFormat, "%m/%d/%y") << name;
    EXPECT_EQ(settings.TimeSeparator, ":") << name;
    EXPECT_TRUE(settings.HourLeadingZero) << name;
    EXPECT_EQ(DateTimeToStr(kAfternoon, settings), "12/21/25 15:07:09") << name;
  }
}

TEST(FormatSettingsLocaleTest, LocaleNotInstalledFallsBackToC) {
  const TFormatSettings settings = ReadLocaleFormatSettings("xx_NOWHERE.UTF-8");
  EXPECT_EQ(settings.ShortDateFormat, "%m/%d/%y");
  EXPECT_EQ(DateTimeToStr(kMorning, settings), "03/02/26 09:05:00");
}

TEST(FormatSettingsLocaleTest, EnUsLocaleWhenInstalled) {
  if (!LocaleInstalled("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  const TFormatSettings settings = ReadLocaleFormatSettings("en_US.UTF-8");
  EXPECT_EQ(settings.ShortDateFormat, "%m/%d/%Y");
  EXPECT_TRUE(settings.HourLeadingZero);
  EXPECT_EQ(DateTimeToStr(kAfternoon, settings), "12/21/2025 15:07:09");
}

// Sets environment variables for the life of the object and puts the old
// values back afterwards.
class EnvironmentOverride {
 public:
  void Set(const char* name, const char* value) {
    saved_.push_back({name, Get(name)});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvironmentOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(FormatSettingsEnvironmentTest, LcAllOverLcTimeOverLang) {
  if (!LocaleInstalled("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  {
    EnvironmentOverride env;
    env.Set("LC_ALL", nullptr);
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", "en_US.UTF-8");
    EXPECT_EQ(ReadLocaleFormatSettings("").ShortDateFormat, "%m/%d/%Y") << "LANG";
    env.Set("LC_TIME", "C");
    EXPECT_EQ(ReadLocaleFormatSettings("").ShortDateFormat, "%m/%d/%y") << "LC_TIME over LANG";
    env.Set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(ReadLocaleFormatSettings("").ShortDateFormat, "%m/%d/%Y") << "LC_ALL over LC_TIME";
    env.Set("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(ReadLocaleFormatSettings("").ShortDateFormat, "%m/%d/%y") << "missing locale gives C";
  }
}

TEST(FormatSettingsDefaultsTest, SetterReplacesTheDefaultsAndCountsTheChange) {
  const TFormatSettings saved = DefaultFormatSettings();
  const unsigned before = DefaultFormatSettingsGeneration();
  SetDefaultFormatSettings(FormatSettingsFromPatterns("%d.%m.%Y", "%T"));
  EXPECT_NE(DefaultFormatSettingsGeneration(), before);
  EXPECT_EQ(DefaultFormatSettings().ShortDateFormat, "%d.%m.%Y");
  EXPECT_EQ(DateTimeToStr(kMorning), "02.03.2026 09:05:00") << "the defaults are the default argument";
  SetDefaultFormatSettings(saved);
}

TEST(FormatSettingsDefaultsTest, LoadingLeavesTheProcessLocaleAlone) {
  const TFormatSettings saved = DefaultFormatSettings();
  const std::string before = setlocale(LC_TIME, nullptr);
  const unsigned generation = DefaultFormatSettingsGeneration();
  LoadFormatSettings();
  EXPECT_EQ(setlocale(LC_TIME, nullptr), before);
  EXPECT_NE(DefaultFormatSettingsGeneration(), generation);
  // CTest pins LC_ALL=C.UTF-8.
  const char* lcAll = getenv("LC_ALL");
  if (lcAll && std::string(lcAll) == "C.UTF-8") {
    EXPECT_EQ(DefaultFormatSettings().ShortDateFormat, "%m/%d/%y");
  }
  SetDefaultFormatSettings(saved);
}

}  // namespace
