#pragma once
// The process-wide date and time format settings, read once at start-up from
// the user's time locale, and the rendering of a local time with them.
//
// Source: the C library's locale data, chosen the way setlocale(LC_TIME, "")
// chooses (LC_ALL over LC_TIME over LANG; a locale that is not installed
// gives the C locale). The short date pattern is nl_langinfo(D_FMT), used
// unchanged with strftime, so the date carries the locale's own order and
// separators. nl_langinfo(T_FMT) is read only for the time separator (the
// character after the hour conversion) and for whether hours have a leading
// zero. These are the patterns that every other program of the user shows;
// Qt's QLocale keeps data of its own that disagrees with them (en_US: Qt
// "M/d/yy", the C library "%m/%d/%Y"). The locale is read with newlocale, so
// the process-wide locale, which Qt also sets, is left alone.
#include <locale.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct TFormatSettings {
  // A strftime pattern, rendered with the time locale it came from.
  std::string ShortDateFormat = "%m/%d/%y";
  // One character (a whole UTF-8 sequence when not ASCII).
  std::string TimeSeparator = ":";
  bool HourLeadingZero = true;
  // The time locale the date is rendered in; empty means the C locale.
  std::shared_ptr<std::remove_pointer_t<locale_t>> TimeLocale;
};

// Settings from a D_FMT and a T_FMT pattern, rendered in the C locale.
TFormatSettings FormatSettingsFromPatterns(std::string_view dateFormat, std::string_view timeFormat);

// Settings of the named locale; "" picks the locale from the environment as
// setlocale(LC_TIME, "") would. A locale that is not installed gives C.
TFormatSettings ReadLocaleFormatSettings(const char* localeName);

// Reads the settings of the user's time locale into the process-wide
// defaults. The main program calls it once at start-up.
void LoadFormatSettings();

// Replaces the process-wide defaults (for tests and callers that need fixed
// formats).
void SetDefaultFormatSettings(TFormatSettings settings);

// The process-wide defaults; loaded from the environment on first use when
// neither LoadFormatSettings nor SetDefaultFormatSettings has run.
const TFormatSettings& DefaultFormatSettings();

// Counts every change of the defaults, so that text rendered with them can
// be cached and recognised as stale.
unsigned DefaultFormatSettingsGeneration();

// The date alone, rendered with the short date pattern.
std::string FormatShortDate(const std::tm& time, const TFormatSettings& settings);

// Hours in 24-hour form, separator, two-digit minutes, separator, two-digit
// seconds; no AM/PM marker.
std::string FormatLongTime(const std::tm& time, const TFormatSettings& settings);

// The date, then a blank and the long time unless the time is exactly 00:00:00.
std::string DateTimeToStr(const std::tm& time, const TFormatSettings& settings = DefaultFormatSettings());
