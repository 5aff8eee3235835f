#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/wire/SplitString.h"

namespace {

using Items = std::vector<std::string>;

struct SplitCase {
  const char* title;
  std::string text;
  char separator;
  Items pieces;
};

// Failures name the case by its title.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.title; }

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, GivesPiecesAndTheirCount) {
  const SplitCase& c = GetParam();
  Items pieces;
  const int count = SplitString(c.text, c.separator, pieces);
  EXPECT_EQ(pieces, c.pieces) << c.title;
  EXPECT_EQ(count, static_cast<int>(pieces.size())) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SplitStringTest,
    ::testing::Values(
        SplitCase{"two items", "Caption=Hello World,Left=10", ',', {"Caption=Hello World", "Left=10"}},
        SplitCase{"quoted comma stays, quotes vanish", "Caption=\"Red, green\",Left=10", ',',
                  {"Caption=Red, green", "Left=10"}},
        SplitCase{"empty pieces kept", "a,,b,", ',', {"a", "", "b", ""}},
        SplitCase{"empty text", "", ',', {""}},
        SplitCase{"only a separator", ",", ',', {"", ""}},
        SplitCase{"name and value", "Left=10", '=', {"Left", "10"}},
        SplitCase{"two equals signs", "Text=a=b", '=', {"Text", "a", "b"}},
        SplitCase{"no equals sign", "Caption", '=', {"Caption"}},
        SplitCase{"dotted name", "Items.CommaText", '.', {"Items", "CommaText"}},
        SplitCase{"three dotted parts", "a.b.c", '.', {"a", "b", "c"}},
        SplitCase{"quotes vanish without a separator", "\"abc\"", ',', {"abc"}},
        SplitCase{"unclosed quote protects to the end", "a,\"b,c", ',', {"a", "b,c"}},
        SplitCase{"whole token quoted is one piece", "\"Caption=Hello World,Left=10\"", ',',
                  {"Caption=Hello World,Left=10"}},
        SplitCase{"other bytes are ordinary", std::string("a\t\r\n\0\xFF{} ,b", 11), ',',
                  {std::string("a\t\r\n\0\xFF{} ", 9), "b"}},
        SplitCase{"quote as separator separates at every quote", "a\"b\"c", '"', {"a", "b", "c"}}));

TEST(SplitString, ClearsThePreviousContent) {
  Items pieces{"old", "older"};
  EXPECT_EQ(SplitString("x", ',', pieces), 1);
  EXPECT_EQ(pieces, Items{"x"});
}

}  // namespace
