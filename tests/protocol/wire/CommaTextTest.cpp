#include "protocol/wire/CommaText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

std::string Encode(const Items& items) { return GetCommaText(items); }

Items Decode(std::string_view text) {
  Items list;
  SetCommaText(list, text);
  return list;
}

std::string Printable(const Items& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += "|";
    for (unsigned char c : items[i]) {
      if (c < 32 || c > 126) {
        char buf[8];
        snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "]";
}

TEST(QuoteString, DoublesEveryQuoteAndWraps) {
  EXPECT_EQ(QuoteString("", '"'), "\"\"");
  EXPECT_EQ(QuoteString("abc", '"'), "\"abc\"");
  EXPECT_EQ(QuoteString("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(QuoteString("it's", '\''), "'it''s'");
  EXPECT_EQ(QuoteString("a\"b", '\''), "'a\"b'");
}

struct EncodeCase {
  const char* title;
  Items list;
  std::string text;
};

// Failures name the case by its title.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.title; }

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, GivesExactText) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(Encode(c.list), c.text) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, EncodeTest,
    ::testing::Values(
        EncodeCase{"no items", {}, ""},
        EncodeCase{"one empty item", {""}, "\"\""},
        EncodeCase{"two empty items", {"", ""}, ","},
        EncodeCase{"three empty items", {"", "", ""}, ",,"},
        EncodeCase{"empty in the middle", {"a", "", "b"}, "a,,b"},
        EncodeCase{"empty at the end", {"a", ""}, "a,"},
        EncodeCase{"empty at the start", {"", "a"}, ",a"},
        EncodeCase{"blank quotes", {"Caption=Press me", "Left=10"}, "\"Caption=Press me\",Left=10"},
        EncodeCase{"quotes doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        EncodeCase{"comma quotes", {"a,b"}, "\"a,b\""},
        EncodeCase{"equals sign never quotes", {"x=1", "y="}, "x=1,y="},
        EncodeCase{"leading and trailing blanks", {" lead", "trail "}, "\" lead\",\"trail \""},
        EncodeCase{"single quote character", {"\""}, "\"\"\"\""},
        EncodeCase{"nested comma-text", {"Lines.CommaText=\"line one\",two"},
                   "\"Lines.CommaText=\"\"line one\"\",two\""},
        EncodeCase{"CR LF quotes", {"a\r\nb", "c"}, "\"a\r\nb\",c"},
        EncodeCase{"tab quotes", {"a\tb"}, "\"a\tb\""},
        EncodeCase{"NUL quotes", {std::string("a\0b", 3)}, std::string("\"a\0b\"", 5)},
        EncodeCase{"byte 32 quotes, byte 33 does not", {" ", "!"}, "\" \",!"},
        EncodeCase{"semicolon and byte 127 stay bare", {"a;b\x7F"}, "a;b\x7F"},
        EncodeCase{"UTF-8 bytes stay bare", {"Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC"},
                   "Gr\xC3\xBC\xC3\x9F" "e,\xE2\x82\xAC"},
        EncodeCase{"byte 255 stays bare", {"\xFF"}, "\xFF"}));

struct DecodeCase {
  const char* title;
  std::string text;
  Items list;
};

// Failures name the case by its title.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.title; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesExactItems) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Printable(Decode(c.text)), Printable(c.list)) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DecodeTest,
    ::testing::Values(
        DecodeCase{"empty text", "", {}},
        DecodeCase{"only blanks", "   ", {}},
        DecodeCase{"only white space", " \t\r\n", {}},
        DecodeCase{"two quotes", "\"\"", {""}},
        DecodeCase{"one delimiter", ",", {"", ""}},
        DecodeCase{"two delimiters", ",,", {"", "", ""}},
        DecodeCase{"two items", "a,b", {"a", "b"}},
        DecodeCase{"blanks around the delimiter", "a , b", {"a", "b"}},
        DecodeCase{"blank separates", "a b", {"a", "b"}},
        DecodeCase{"CR LF separates", "a\r\nb", {"a", "b"}},
        DecodeCase{"NUL separates", std::string("a\0b", 3), {"a", "b"}},
        DecodeCase{"empty in the middle", "a,,b", {"a", "", "b"}},
        DecodeCase{"trailing delimiter", "a,", {"a", ""}},
        DecodeCase{"trailing delimiter and blank", "a, ", {"a", ""}},
        DecodeCase{"leading delimiter", ",a", {"", "a"}},
        DecodeCase{"leading blanks", "  a", {"a"}},
        DecodeCase{"quoted blank", "\"a b\",c", {"a b", "c"}},
        DecodeCase{"doubled quote", "\"a\"\"b\"", {"a\"b"}},
        DecodeCase{"text after closing quote", "\"ab\"cd,e", {"ab", "cd", "e"}},
        DecodeCase{"quote inside bare item", "ab\"cd", {"ab\"cd"}},
        DecodeCase{"unclosed quote", "\"abc", {"abc"}},
        DecodeCase{"unclosed quote keeps commas", "\"a,b c", {"a,b c"}},
        DecodeCase{"quoted empty item", "a,\"\",b", {"a", "", "b"}},
        DecodeCase{"semicolon is ordinary", "a;b", {"a;b"}},
        DecodeCase{"nested comma-text", "\"Lines.CommaText=\"\"line one\"\",two\"",
                   {"Lines.CommaText=\"line one\",two"}},
        DecodeCase{"get reply", "\"Caption=Press me\",Left=10", {"Caption=Press me", "Left=10"}},
        DecodeCase{"red green blue", "red,green,blue", {"red", "green", "blue"}}));

TEST(SetCommaText, ReplacesPreviousContent) {
  Items list{"old1", "old2", "old3"};
  SetCommaText(list, "new");
  EXPECT_EQ(list, Items{"new"});
  SetCommaText(list, "");
  EXPECT_EQ(list.size(), 0u);
  list.push_back("x");
  SetCommaText(list, "   ");
  EXPECT_EQ(list.size(), 0u);
}

// Decoding the encoding of any list gives back the same list. The lists are
// generated from a fixed seed so that a failure is reproducible.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint64_t state_;
};

std::string RandomItem(Lcg& rng) {
  // Characters with a meaning to the encoding, weighted up against the rest.
  static const std::string special = std::string(" \t\r\n\",=;\x7F\xC3\xBC\xFF") + std::string(1, '\0');
  const uint32_t shape = rng.Below(8);
  if (shape == 0) return "";
  std::string item;
  const uint32_t length = 1 + rng.Below(12);
  for (uint32_t i = 0; i < length; ++i) {
    if (rng.Below(3) == 0)
      item += special[rng.Below(static_cast<uint32_t>(special.size()))];
    else if (rng.Below(4) == 0)
      item += static_cast<char>(rng.Below(256));
    else
      item += static_cast<char>('a' + rng.Below(26));
  }
  if (shape == 1) item = " " + item;
  if (shape == 2) item += " ";
  return item;
}

TEST(CommaTextRoundTrip, DecodingTheEncodingGivesTheSameList) {
  Lcg rng(20240611);
  for (int round = 0; round < 5000; ++round) {
    Items items;
    const uint32_t count = rng.Below(7);
    for (uint32_t i = 0; i < count; ++i) items.push_back(RandomItem(rng));
    const std::string text = Encode(items);
    ASSERT_EQ(Printable(Decode(text)), Printable(items)) << "round " << round;
  }
}

TEST(CommaTextRoundTrip, FixedAwkwardLists) {
  const std::vector<Items> lists = {
      {},
      {""},
      {"", ""},
      {"", "", ""},
      {"", "a"},
      {"a", ""},
      {"", "a", ""},
      {" "},
      {"\"\""},
      {","},
      {"\r\n"},
      {std::string(1, '\0')},
      {std::string("x\0", 2), std::string("\0y", 2)},
      {"\"a", "b\""},
      {"a\"\"b"},
  };
  for (const Items& items : lists) EXPECT_EQ(Printable(Decode(Encode(items))), Printable(items));
}

}  // namespace
