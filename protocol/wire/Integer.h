#pragma once
// Text to integer as the class library reads it: leading blanks and tabs,
// optional sign, optional base prefix ($ x X 0x 0X = 16, % = 2, & = 8),
// digits of that base; base 10 within signed 64 bits, other bases within 64
// unsigned bits; a NUL after a digit ends the value; at most 255 characters.
// StrToInt (protocol/StrToInt.h) keeps the low 32 bits and raises for a
// rejected text; a client compares the number as written with a range.
#include <cstdint>
#include <optional>
#include <string_view>

struct TInteger {
  bool Negative = false;
  uint64_t Magnitude = 0;

  // The low 32 bits as a signed number: what the server stores.
  int32_t Low32() const {
    const uint64_t value = Negative ? (~Magnitude + 1) : Magnitude;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  // The number as written: a hexadecimal value up to 2^64 - 1, a negative
  // one down to -(2^64 - 1).
  __int128 AsWritten() const {
    const __int128 value = Magnitude;
    return Negative ? -value : value;
  }
};

// The number, or nothing when the text is no integer.
std::optional<TInteger> ParseInteger(std::string_view text);
