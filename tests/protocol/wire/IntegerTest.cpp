// The integer syntax's number as written (which a client compares with a
// property's range) and its low 32 bits (what the server stores).
#include "protocol/wire/Integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct IntegerCase {
  std::string text;
  __int128 asWritten;
  int32_t low32;
};

TEST(ParseInteger, TheNumberAsWrittenAndItsLow32Bits) {
  const std::vector<IntegerCase> cases = {
      {"$FFFFFFFF", __int128(4294967295LL), -1},
      {" -0x10", __int128(-16), -16},
      {"-$FFFFFFFFFFFFFFFF", -__int128(UINT64_MAX), 1},
      {"&17", __int128(15), 15},
      {"010", __int128(10), 10},
      {"-9223372036854775808", __int128(INT64_MIN), 0},
      {"4294967296", __int128(4294967296LL), 0},
      {std::string("12\0x", 4), __int128(12), 12},
  };
  for (const IntegerCase& c : cases) {
    const std::optional<TInteger> number = ParseInteger(c.text);
    ASSERT_TRUE(number) << c.text;
    EXPECT_TRUE(number->AsWritten() == c.asWritten) << c.text;
    EXPECT_EQ(number->Low32(), c.low32) << c.text;
  }
}

TEST(ParseInteger, TextsThatAreNoInteger) {
  for (const std::string& text : std::vector<std::string>{"", "$-10", "0x", "-", " ", "9223372036854775808",
                                                          "$10000000000000000", std::string(256, '1'),
                                                          std::string("\0" "1", 2), "12 "}) {
    EXPECT_FALSE(ParseInteger(text)) << "'" << text << "'";
  }
}

}  // namespace
