// The server's integer syntax, mirrored for the checks before sending.
#include "cli/IntegerSyntax.h"

#include <cstdint>

namespace tobrel::cli {

namespace {

constexpr std::size_t kLongest = 255;

// Letters count on past 9 whatever the base, and 99 lies above every base, so the caller's single
// test of digit >= base refuses both a foreign character and a digit too high, such as 8 in base
// 8.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
  return 99;
}

}  // namespace

std::optional<__int128> ReadServerInteger(std::string_view text) {
  if (text.empty() || text.size() > kLongest) return std::nullopt;
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  // The sign stands before the base prefix: "-$10" is -16, while "$-10" fails at the minus.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  unsigned base = 10;
  if (pos < text.size()) {
    const char c = text[pos];
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      pos += 1;
    } else if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
      base = 16;
      pos += 2;
    } else if (c == '%') {
      base = 2;
      pos += 1;
    } else if (c == '&') {
      base = 8;
      pos += 1;
    }
  }

  const std::uint64_t limit = base != 10 ? UINT64_MAX
                              : negative ? static_cast<std::uint64_t>(INT64_MAX) + 1
                                         : static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t magnitude = 0;
  std::size_t digits = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '\0' && digits > 0) break;
    const unsigned digit = DigitValue(text[pos]);
    // Tests before multiplying, so the product cannot overflow. With the limit 9223372036854775807
    // and 922337203685477580 read so far, a 7 still fits, but for an 8 the quotient is one less
    // and the text is refused.
    if (digit >= base || magnitude > (limit - digit) / base) return std::nullopt;
    magnitude = magnitude * base + digit;
    ++digits;
  }
  // A sign, a prefix or blanks alone are no number.
  if (digits == 0) return std::nullopt;
  const __int128 value = magnitude;
  return negative ? -value : value;
}

}  // namespace tobrel::cli
