// The client's small JSON reader: the values the catalogue uses, escapes,
// and text that is no JSON.

#include "cli/Json.h"

#include <string>

#include <gtest/gtest.h>

namespace tobrel::cli {
namespace {

TEST(Json, ReadsObjectsArraysAndScalars) {
  // The blanks around the object are part of the text and must be skipped on both sides.
  const JsonValue v = ParseJson(R"( {"a": [1, -2147483648, true, false, null], "b": {"c": "d"}, "e": []} )");
  const auto& a = v["a"].Array();
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].Number(), 1);
  EXPECT_EQ(a[1].Number(), -2147483648LL);
  EXPECT_TRUE(a[2].Boolean());
  EXPECT_FALSE(a[3].Boolean());
  EXPECT_TRUE(a[4].IsNull());
  EXPECT_EQ(v["b"]["c"].String(), "d");
  EXPECT_TRUE(v["e"].Array().empty());
  EXPECT_TRUE(v.Has("b"));
  EXPECT_FALSE(v.Has("z"));
}

TEST(Json, StringEscapes) {
  // In a raw string the backslashes reach the parser undecoded.
  EXPECT_EQ(ParseJson(R"("a\"b\\c\/d\n\r\t\b\f")").String(), "a\"b\\c/d\n\r\t\b\f");
  // The three characters take two, three and four UTF-8 bytes; the last is written as a surrogate
  // pair that must be joined first.
  EXPECT_EQ(ParseJson(R"("\u00e9\u20ac\ud83d\ude00")").String(), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(Json, WhatIsNoJsonOrNotWhatIsAskedFor) {
  // 1.5 and 1e3 are valid JSON, but this reader takes whole numbers only.
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "\"open", "1.5", "1e3", "tru", "{} x", "\"\\q\"",
                           "\"\x01\""}) {
    EXPECT_THROW(ParseJson(text), JsonError) << text;
  }
  const JsonValue v = ParseJson(R"({"n": 1})");
  EXPECT_THROW(v["n"].String(), JsonError);
  EXPECT_THROW(v["missing"], JsonError);
  // Well-formed text, refused for its depth of 100 arrays.
  EXPECT_THROW(ParseJson(std::string(100, '[') + std::string(100, ']')), JsonError);
}

}  // namespace
}  // namespace tobrel::cli
