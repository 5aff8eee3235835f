#pragma once
// Text to integer as the class library converts it: leading blanks and tabs,
// optional sign, optional base prefix ($ x X 0x 0X = 16, % = 2, & = 8),
// digits of that base; base 10 within signed 64 bits, other bases within 64
// unsigned bits; a NUL after a digit ends the value; at most 255 characters.
// The result is the low 32 bits as a signed number. A rejected value raises
// EConvertError "\"<value>\" is an invalid integer".
#include <cstdint>
#include <string_view>

int32_t StrToInt(std::string_view text);
