#include "toolkit/runtime/FormatSettings.h"

#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
constexpr std::string_view kCDateFormat = "%m/%d/%y";
constexpr std::string_view kCTimeFormat = "%H:%M:%S";
constexpr std::string_view kDefaultTimeSeparator = ":";
constexpr std::string_view kGlibcFlags = "_-0^#";

TFormatSettings g_defaults;
bool g_defaultsReady = false;
unsigned g_generation = 0;

// The C locale as an object of its own: the global locale may be changed by
// the toolkit at any time, and the C patterns must render the same anyway.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a byte
// that cannot start one, so odd data still moves on byte by byte.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Learns the time separator and the leading-zero choice for hours from a
// T_FMT pattern: the first hour conversion decides. %H and %I pad with a
// zero, %k and %l do not; glibc's flags "-" and "_" drop the zero, "0" adds
// it. %T, %R and %r stand for hours with a zero followed by ":".
void ReadTimePattern(std::string_view pattern, TFormatSettings& settings) {
  settings.TimeSeparator = std::string(kDefaultTimeSeparator);
  settings.HourLeadingZero = true;
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    char padFlag = 0;
    while (j < pattern.size() && kGlibcFlags.find(pattern[j]) != std::string_view::npos) {
      if (pattern[j] == '_' || pattern[j] == '-' || pattern[j] == '0') padFlag = pattern[j];
      ++j;
    }
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
    if (j < pattern.size() && (pattern[j] == 'E' || pattern[j] == 'O')) ++j;
    if (j >= pattern.size()) return;
    const char conversion = pattern[j];
    if (conversion == 'T' || conversion == 'R' || conversion == 'r') return;
    if (conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l') {
      bool zero = conversion == 'H' || conversion == 'I';
      if (padFlag == '-' || padFlag == '_') zero = false;
      if (padFlag == '0') zero = true;
      settings.HourLeadingZero = zero;
      const size_t next = j + 1;
      if (next < pattern.size() && pattern[next] != '%') {
        const size_t length = std::min(Utf8SequenceLength(static_cast<unsigned char>(pattern[next])),
                                       pattern.size() - next);
        settings.TimeSeparator = std::string(pattern.substr(next, length));
      }
      return;
    }
    i = j + 1;  // any other conversion, "%%" included
  }
}

// strftime that tells an empty result from a short buffer: a blank is put
// after the pattern and taken off the result again.
std::string StrftimeText(const std::string& pattern, const std::tm& time, locale_t locale) {
  const std::string marked = pattern + ' ';
  std::string buffer(64 + marked.size() * 4, '\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    const size_t length = strftime_l(buffer.data(), buffer.size(), marked.c_str(), &time, locale);
    if (length > 0) {
      buffer.resize(length - 1);
      return buffer;
    }
    buffer.resize(buffer.size() * 4);
  }
  return std::string();
}

TFormatSettings CSettings() { return FormatSettingsFromPatterns(kCDateFormat, kCTimeFormat); }
}  // namespace

TFormatSettings FormatSettingsFromPatterns(std::string_view dateFormat, std::string_view timeFormat) {
  TFormatSettings settings;
  settings.ShortDateFormat = dateFormat.empty() ? std::string(kCDateFormat) : std::string(dateFormat);
  ReadTimePattern(timeFormat, settings);
  return settings;
}

TFormatSettings ReadLocaleFormatSettings(const char* localeName) {
  const locale_t locale = newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return CSettings();
  TFormatSettings settings = FormatSettingsFromPatterns(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale));
  settings.TimeLocale.reset(locale, [](locale_t owned) { freelocale(owned); });
  return settings;
}

void LoadFormatSettings() { SetDefaultFormatSettings(ReadLocaleFormatSettings("")); }

void SetDefaultFormatSettings(TFormatSettings settings) {
  g_defaults = std::move(settings);
  g_defaultsReady = true;
  ++g_generation;
}

const TFormatSettings& DefaultFormatSettings() {
  if (!g_defaultsReady) LoadFormatSettings();
  return g_defaults;
}

unsigned DefaultFormatSettingsGeneration() { return g_generation; }

std::string FormatShortDate(const std::tm& time, const TFormatSettings& settings) {
  const locale_t locale = settings.TimeLocale ? settings.TimeLocale.get() : CLocale();
  return StrftimeText(settings.ShortDateFormat, time, locale);
}

std::string FormatLongTime(const std::tm& time, const TFormatSettings& settings) {
  char hours[16];
  char minutes[16];
  char seconds[16];
  std::snprintf(hours, sizeof hours, settings.HourLeadingZero ? "%02d" : "%d", time.tm_hour);
  std::snprintf(minutes, sizeof minutes, "%02d", time.tm_min);
  std::snprintf(seconds, sizeof seconds, "%02d", time.tm_sec);
  std::string text = hours;
  text += settings.TimeSeparator;
  text += minutes;
  text += settings.TimeSeparator;
  text += seconds;
  return text;
}

std::string DateTimeToStr(const std::tm& time, const TFormatSettings& settings) {
  std::string text = FormatShortDate(time, settings);
  if (time.tm_hour != 0 || time.tm_min != 0 || time.tm_sec != 0) {
    text += ' ';
    text += FormatLongTime(time, settings);
  }
  return text;
}
