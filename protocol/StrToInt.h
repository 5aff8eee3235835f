#pragma once
// Text to integer as the class library converts it (the syntax of
// ParseInteger, protocol/wire/Integer.h). The result is the low 32 bits as a
// signed number. A rejected value raises EConvertError
// "\"<value>\" is an invalid integer".
#include <cstdint>
#include <string_view>

int32_t StrToInt(std::string_view text);
