#pragma once

// The server's integer syntax, for checking a value before it is sent: at
// most 255 bytes; blanks and tabs; an optional sign; an optional base prefix
// ($, x, X, 0x, 0X for 16, % for 2, & for 8); one or more digits of that base
// and nothing after them, except that a NUL after a digit ends the value.
// Base 10 lies within 64 signed bits, the other bases within 64 unsigned
// bits. The server keeps the low 32 bits of the number and narrows them to
// the property's width without a word, so the client compares the number as
// written with the property's range.

#include <optional>
#include <string_view>

namespace tobrel::cli {

// The number as written (a hexadecimal value up to 2^64 - 1, a negative one
// down to -(2^64 - 1)), or nothing when the server refuses the text.
std::optional<__int128> ReadServerInteger(std::string_view text);

}  // namespace tobrel::cli
