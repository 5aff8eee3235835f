// Recognises the server's log stamps by the shape learnt from a first one.
#include "cli/LogStamp.h"

namespace tobrel::cli {

namespace {

// Longer than any locale's short date, a blank and a time.
constexpr std::size_t kLongestStamp = 64;
// A time separator is one character, a whole UTF-8 sequence at most.
constexpr std::size_t kLongestSeparator = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the two-digit field that ends at `end` (exclusive); -1 if there is none.
int TwoDigitsBefore(std::string_view text, std::size_t end) {
  if (end < 2 || !IsDigit(text[end - 1]) || !IsDigit(text[end - 2])) return -1;
  return (text[end - 2] - '0') * 10 + (text[end - 1] - '0');
}

// The separator that ends at `end`: the bytes back to the previous digit, none
// of them a blank.
std::string_view SeparatorBefore(std::string_view text, std::size_t end) {
  std::size_t begin = end;
  while (begin > 0 && !IsDigit(text[begin - 1]) && text[begin - 1] != ' ' && end - begin < kLongestSeparator) --begin;
  if (begin == end || begin == 0 || !IsDigit(text[begin - 1])) return {};
  return text.substr(begin, end - begin);
}

struct DateAndTime {
  std::string_view date;
  int secondOfDay = 0;
};

// Takes a trailing " H:MM:SS" (any one separator) off the text.
DateAndTime CutTime(std::string_view text) {
  std::size_t end = text.size();
  const int seconds = TwoDigitsBefore(text, end);
  if (seconds < 0) return {text};
  end -= 2;
  const std::string_view separator = SeparatorBefore(text, end);
  if (separator.empty()) return {text};
  end -= separator.size();
  const int minutes = TwoDigitsBefore(text, end);
  if (minutes < 0) return {text};
  end -= 2;
  if (SeparatorBefore(text, end) != separator) return {text};
  end -= separator.size();
  std::size_t hourBegin = end;
  while (hourBegin > 0 && IsDigit(text[hourBegin - 1]) && end - hourBegin < 2) --hourBegin;
  if (hourBegin == end || hourBegin < 2 || text[hourBegin - 1] != ' ') return {text};
  int hours = 0;
  for (std::size_t i = hourBegin; i < end; ++i) hours = hours * 10 + (text[i] - '0');
  if (hours > 23 || minutes > 59 || seconds > 59) return {text};
  return {text.substr(0, hourBegin - 1), hours * 3600 + minutes * 60 + seconds};
}

// Every number, with the blanks right before it (a day padded with a blank),
// becomes one '9'.
std::string ShapeOf(std::string_view date) {
  std::string shape;
  for (std::size_t i = 0; i < date.size();) {
    std::size_t j = i;
    while (j < date.size() && date[j] == ' ') ++j;
    if (j < date.size() && IsDigit(date[j])) {
      while (j < date.size() && IsDigit(date[j])) ++j;
      shape += '9';
      i = j;
    } else {
      shape += date[i++];
    }
  }
  return shape;
}

bool CanBeStamp(std::string_view text) {
  if (text.empty() || text.size() > kLongestStamp) return false;
  bool digit = false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    digit = digit || IsDigit(c);
  }
  return digit;
}

}  // namespace

std::optional<StampShape> StampShape::Learn(std::string_view stamp) {
  if (!CanBeStamp(stamp)) return std::nullopt;
  const std::string_view date = CutTime(stamp).date;
  if (date.empty()) return std::nullopt;
  return StampShape(ShapeOf(date));
}

std::optional<Stamp> StampShape::Match(std::string_view text) const {
  if (!CanBeStamp(text)) return std::nullopt;
  const DateAndTime parts = CutTime(text);
  if (ShapeOf(parts.date) != dateShape_) return std::nullopt;
  return Stamp{std::string(parts.date), parts.secondOfDay};
}

std::optional<StampedText> SplitAtArrow(std::string_view line) {
  constexpr std::string_view kArrow = " -> ";
  const std::size_t at = line.find(kArrow);
  if (at == std::string_view::npos) return std::nullopt;
  return StampedText{line.substr(0, at), line.substr(at + kArrow.size())};
}

}  // namespace tobrel::cli
