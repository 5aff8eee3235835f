#include "protocol/StrToInt.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "toolkit/runtime/Exceptions.h"

namespace {

struct AcceptCase {
  const char* title;
  // A std::string rather than a C string, because some cases hold a NUL in the middle and must
  // reach StrToInt at full length.
  std::string text;
  int32_t value;
};

// Failures name the case by its title.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.title; }

class StrToIntAccepts : public ::testing::TestWithParam<AcceptCase> {};

// The number is read in 64 bits and its low half is the result. 4294967295 is 0xFFFFFFFF and gives
// -1, 4294967296 has 32 zero bits at the bottom and gives 0, and -9223372036854775807 is
// 0x8000000000000001 and gives 1.
TEST_P(StrToIntAccepts, GivesLow32Bits) {
  const AcceptCase& c = GetParam();
  EXPECT_EQ(StrToInt(c.text), c.value) << c.title;
}

// Cases with a NUL pass an explicit length, since the plain constructor would stop at the NUL and
// test a shorter text. The 64-bit octal case is a 1 followed by 21 sevens: 1 + 21 * 3 = 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIntAccepts,
    ::testing::Values(
        AcceptCase{"zero", "0", 0},
        AcceptCase{"decimal", "10", 10},
        AcceptCase{"leading zeros", "0010", 10},
        AcceptCase{"plus sign", "+7", 7},
        AcceptCase{"minus sign", "-7", -7},
        AcceptCase{"minus zero", "-0", 0},
        AcceptCase{"leading blanks", "   42", 42},
        AcceptCase{"leading tabs and blanks", "\t \t42", 42},
        AcceptCase{"blanks before the sign", "  -3", -3},
        AcceptCase{"dollar hex", "$10", 16},
        AcceptCase{"x hex", "x1f", 31},
        AcceptCase{"X hex", "X1F", 31},
        AcceptCase{"0x hex", "0x10", 16},
        AcceptCase{"0X hex", "0XfF", 255},
        AcceptCase{"hex letters in both cases", "$aBcD", 0xABCD},
        AcceptCase{"sign before 0x", "-0x10", -16},
        AcceptCase{"sign before dollar", "-$10", -16},
        AcceptCase{"plus before dollar", "+$10", 16},
        AcceptCase{"binary", "%101", 5},
        AcceptCase{"octal", "&17", 15},
        AcceptCase{"negative octal", "-&10", -8},
        AcceptCase{"largest int32", "2147483647", 2147483647},
        AcceptCase{"smallest int32", "-2147483648", INT32_MIN},
        AcceptCase{"2^31 wraps", "2147483648", INT32_MIN},
        AcceptCase{"2^32-1 wraps to -1", "4294967295", -1},
        AcceptCase{"2^32 wraps to 0", "4294967296", 0},
        AcceptCase{"$FFFFFFFF is -1", "$FFFFFFFF", -1},
        AcceptCase{"largest int64", "9223372036854775807", -1},
        AcceptCase{"smallest int64", "-9223372036854775808", 0},
        AcceptCase{"int64 just below the smallest", "-9223372036854775807", 1},
        AcceptCase{"64 unsigned bits in hex", "$FFFFFFFFFFFFFFFF", -1},
        AcceptCase{"64 bits with leading zeros", "$0000FFFFFFFFFFFFFFFF", -1},
        AcceptCase{"negated 64-bit hex", "-$FFFFFFFFFFFFFFFF", 1},
        AcceptCase{"64 bits in binary", "%" + std::string(64, '1'), -1},
        AcceptCase{"64 bits in octal", "&1777777777777777777777", -1},
        AcceptCase{"NUL after digits ends the value", std::string("12\0x y", 6), 12},
        AcceptCase{"NUL after hex digits", std::string("$1F\0", 4), 31},
        AcceptCase{"255 characters", std::string(254, ' ') + "7", 7},
        AcceptCase{"255 digits", std::string(254, '0') + "9", 9}));

struct RejectCase {
  const char* title;
  std::string text;
};

// Failures name the case by its title.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.title; }

class StrToIntRejects : public ::testing::TestWithParam<RejectCase> {};

// A try block is used because the message is checked as well as the type.
TEST_P(StrToIntRejects, RaisesConvertErrorNamingTheWholeText) {
  const RejectCase& c = GetParam();
  try {
    // The result is dropped; returning at all is the failure recorded next.
    StrToInt(c.text);
    ADD_FAILURE() << c.title << ": accepted";
  } catch (const EConvertError& e) {
    // The text is quoted as given, blanks and NULs included, so "10 " must come back with its
    // trailing space.
    EXPECT_EQ(e.Message(), "\"" + c.text + "\" is an invalid integer") << c.title;
  }
}

// Decimal stops at the signed 64-bit range, while the prefixed forms may fill 64 unsigned bits, so
// 9223372036854775808 is refused although it would fit in 64 bits. Literals such as "\0" "12" are
// split because "\012" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIntRejects,
    ::testing::Values(
        RejectCase{"empty", ""},
        RejectCase{"blanks only", "   "},
        RejectCase{"sign only", "-"},
        RejectCase{"two signs", "--1"},
        RejectCase{"dollar alone", "$"},
        RejectCase{"0x alone", "0x"},
        RejectCase{"x alone", "x"},
        RejectCase{"percent alone", "%"},
        RejectCase{"ampersand alone", "&"},
        RejectCase{"sign after prefix", "$-10"},
        RejectCase{"two prefixes", "$0x10"},
        RejectCase{"trailing space", "10 "},
        RejectCase{"trailing tab", "10\t"},
        RejectCase{"blank between sign and digits", "- 1"},
        RejectCase{"leading CR", "\r10"},
        RejectCase{"leading LF", "\n10"},
        RejectCase{"exponent", "1e3"},
        RejectCase{"decimal point", "1.0"},
        RejectCase{"word true", "true"},
        RejectCase{"letters", "abc"},
        RejectCase{"hex letter in decimal", "1A"},
        RejectCase{"hex beyond f", "$1G"},
        RejectCase{"2 in binary", "%102"},
        RejectCase{"8 in octal", "&18"},
        RejectCase{"largest int64 plus one", "9223372036854775808"},
        RejectCase{"plus largest int64 plus one", "+9223372036854775808"},
        RejectCase{"smallest int64 minus one", "-9223372036854775809"},
        RejectCase{"2^64 in hex", "$10000000000000000"},
        RejectCase{"2^64 in binary", "%1" + std::string(64, '0')},
        RejectCase{"2^64 in octal", "&2000000000000000000000"},
        RejectCase{"2^64 in decimal", "18446744073709551616"},
        RejectCase{"NUL before any digit", std::string("\0" "12", 3)},
        RejectCase{"NUL after a prefix", std::string("$\0" "1", 3)},
        RejectCase{"NUL after a sign", std::string("-\0" "1", 3)},
        RejectCase{"256 characters", std::string(255, ' ') + "7"},
        RejectCase{"256 digits", std::string(255, '0') + "9"},
        RejectCase{"UTF-8 digit lookalike", "\xEF\xBC\x91"}));

}  // namespace
