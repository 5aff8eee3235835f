// The integer syntax.
#include "protocol/wire/Integer.h"

#include <cstddef>

// Decisions where the accepted syntax leaves room:
// - The sign comes before the base prefix, so "-0x10" and "-$10" are -16;
//   a sign after the prefix ("$-10") is an invalid digit.
// - A prefix needs at least one digit after it: "0x", "$", "%" and "&" alone
//   are rejected, as are a lone sign and a text of blanks only.
// - "0" followed by a decimal digit is plain base 10 ("010" is 10).
// - The 255-character limit counts the whole text, leading blanks included.
// - A NUL ends the value only after at least one digit; before the first
//   digit it is an invalid character.
// - A negative value in base 16, 2 or 8 is the negation of its unsigned
//   64-bit magnitude, taken modulo 2^64.

namespace {

constexpr size_t kMaxLength = 255;

// The value of c as a digit, or a number not below any base when it is none.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
  return 99;
}

}  // namespace

std::optional<TInteger> ParseInteger(std::string_view text) {
  if (text.empty() || text.size() > kMaxLength) return std::nullopt;

  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;

  TInteger number;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.Negative = text[pos] == '-';
    ++pos;
  }

  unsigned base = 10;
  if (pos < text.size()) {
    const char c = text[pos];
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++pos;
    } else if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
      base = 16;
      pos += 2;
    } else if (c == '%') {
      base = 2;
      ++pos;
    } else if (c == '&') {
      base = 8;
      ++pos;
    }
  }

  // Base 10 is bounded by the signed range (the magnitude of the smallest
  // value is one more than that of the largest); other bases by 64 unsigned bits.
  const uint64_t limit = base != 10       ? UINT64_MAX
                         : number.Negative ? static_cast<uint64_t>(INT64_MAX) + 1
                                           : static_cast<uint64_t>(INT64_MAX);
  size_t digits = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\0' && digits > 0) break;
    const unsigned digit = DigitValue(c);
    if (digit >= base) return std::nullopt;
    if (number.Magnitude > (limit - digit) / base) return std::nullopt;
    number.Magnitude = number.Magnitude * base + digit;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return number;
}
