#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "protocol/wire/Json.h"

namespace {

using wire::TJsonValue;
using Kind = TJsonValue::TKind;

TJsonValue Parse(std::string_view text) {
  TJsonValue value;
  wire::TJsonParseError error;
  EXPECT_TRUE(wire::ParseJson(text, value, error)) << text << ": " << error.Message << " at " << error.Offset;
  return value;
}

// Accepted texts: the kind read and the compact text written back.
struct ReadCase {
  const char* title;
  std::string text;
  Kind kind;
  std::string written;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class JsonReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadTest, ReadsAndWritesBackCompact) {
  const ReadCase& c = GetParam();
  const TJsonValue value = Parse(c.text);
  EXPECT_EQ(value.Kind(), c.kind);
  EXPECT_EQ(wire::WriteJson(value), c.written);
  EXPECT_EQ(Parse(c.written), value) << "the written text reads back as the same value";
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonReadTest,
    ::testing::Values(
        ReadCase{"literals in white space", " \t\r\n true \n", Kind::Boolean, "true"},
        ReadCase{"null", "null", Kind::Null, "null"},
        ReadCase{"zero", "0", Kind::Integer, "0"},
        ReadCase{"minus zero is the integer zero", "-0", Kind::Integer, "0"},
        ReadCase{"int64 bounds", "[-9223372036854775808,9223372036854775807]", Kind::Array,
                 "[-9223372036854775808,9223372036854775807]"},
        ReadCase{"beyond int64 is a double, written as read", "9223372036854775808", Kind::Double,
                 "9223372036854775808"},
        ReadCase{"a double holds it approximately, but it is written as read", "[12345678901234567890,0.1000000000000000055511151231257827]",
                 Kind::Array, "[12345678901234567890,0.1000000000000000055511151231257827]"},
        ReadCase{"a fraction is a double, even a whole one", "2.0", Kind::Double, "2.0"},
        ReadCase{"an exponent is a double", "1E2", Kind::Double, "1E2"},
        ReadCase{"negative double", "-0.5e-1", Kind::Double, "-0.5e-1"},
        ReadCase{"minus zero double keeps its sign", "-0.0", Kind::Double, "-0.0"},
        ReadCase{"underflow is zero", "1e-400", Kind::Double, "1e-400"},
        ReadCase{"escapes", R"("\"\\\/\b\f\n\r\t\u0041\u00e9")", Kind::String,
                 "\"\\\"\\\\/\\b\\f\\n\\r\\tA\xC3\xA9\""},
        ReadCase{"surrogate pair", R"("\ud83d\ude00")", Kind::String, "\"\xF0\x9F\x98\x80\""},
        ReadCase{"NUL and other controls escaped on output", R"("\u0000\u001f\u007f")", Kind::String,
                 "\"\\u0000\\u001f\x7F\""},
        ReadCase{"raw UTF-8 kept", "\"\xE2\x82\xAC \xF4\x8F\xBF\xBF\"", Kind::String,
                 "\"\xE2\x82\xAC \xF4\x8F\xBF\xBF\""},
        ReadCase{"request texts hold any character", R"({"Caption":"a=b,{c}\"d\""})", Kind::Object,
                 R"({"Caption":"a=b,{c}\"d\""})"},
        ReadCase{"keys keep their order", R"({ "z" : 1 , "a" : [ ] , "m" : { } })", Kind::Object,
                 R"({"z":1,"a":[],"m":{}})"},
        ReadCase{"empty key", R"({"":""})", Kind::Object, R"({"":""})"}));

// Rejected texts: the message and where reading stopped.
struct RejectCase {
  const char* title;
  std::string text;
  std::string message;
  size_t offset;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.title; }

class JsonRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(JsonRejectTest, SaysWhatAndWhere) {
  const RejectCase& c = GetParam();
  TJsonValue value;
  wire::TJsonParseError error;
  ASSERT_FALSE(wire::ParseJson(c.text, value, error));
  EXPECT_EQ(error.Message, c.message);
  EXPECT_EQ(error.Offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, JsonRejectTest,
    ::testing::Values(
        RejectCase{"empty text", "", "expected a value", 0},
        RejectCase{"white space only", "  ", "expected a value", 2},
        RejectCase{"two values", "1 2", "unexpected text after the value", 2},
        RejectCase{"trailing comma in an array", "[1,]", "expected a value", 3},
        RejectCase{"trailing comma in an object", R"({"a":1,})", "expected a string as an object key", 7},
        RejectCase{"single quotes", "'a'", "expected a value", 0},
        RejectCase{"unquoted key", "{a:1}", "expected a string as an object key", 1},
        RejectCase{"missing colon", R"({"a" 1})", "expected ':' after an object key", 5},
        RejectCase{"duplicate key", R"({"a":1,"a":2})", "duplicate key in an object", 7},
        RejectCase{"leading zero", "01", "leading zero in a number", 1},
        RejectCase{"plus sign", "+1", "expected a value", 0},
        RejectCase{"bare minus", "-", "expected a digit", 1},
        RejectCase{"dot without digits", "1.", "expected a digit after '.'", 2},
        RejectCase{"exponent without digits", "1e+", "expected a digit in the exponent", 3},
        RejectCase{"NaN", "NaN", "expected a value", 0},
        RejectCase{"overflowing double", "1e400", "number out of range", 0},
        RejectCase{"truncated literal", "tru", "expected a value", 0},
        RejectCase{"unterminated string", R"("abc)", "unterminated string", 4},
        RejectCase{"raw newline in a string", "\"a\nb\"", "control character in a string", 2},
        RejectCase{"unknown escape", R"("\x")", "invalid escape in a string", 2},
        RejectCase{"short \\u", R"("\u12")", "expected four hexadecimal digits after \\u", 3},
        RejectCase{"lone high surrogate", R"("a\ud800b")", "lone surrogate escape in a string", 2},
        RejectCase{"lone low surrogate", R"("\udc00")", "lone surrogate escape in a string", 1},
        RejectCase{"high surrogate then no low one", R"("\ud800\u0041")", "lone surrogate escape in a string", 1},
        RejectCase{"invalid UTF-8 byte", "\"a\xFF\"", "invalid UTF-8 in a string", 2},
        RejectCase{"overlong UTF-8", "\"\xC0\xAF\"", "invalid UTF-8 in a string", 1},
        RejectCase{"UTF-8 surrogate", "\"\xED\xA0\x80\"", "invalid UTF-8 in a string", 1},
        RejectCase{"beyond U+10FFFF", "\"\xF4\x90\x80\x80\"", "invalid UTF-8 in a string", 1},
        RejectCase{"truncated UTF-8 at the end", "\"\xE2\x82", "invalid UTF-8 in a string", 1},
        RejectCase{"unclosed array", "[1", "expected ',' or ']' in an array", 2},
        RejectCase{"unclosed object", R"({"a":1)", "expected ',' or '}' in an object", 6}));

TEST(JsonDepthTest, SixtyFourLevelsReadSixtyFiveDoNot) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  TJsonValue value;
  wire::TJsonParseError error;
  EXPECT_TRUE(wire::ParseJson(nested(wire::kJsonMaxDepth), value, error));
  ASSERT_FALSE(wire::ParseJson(nested(wire::kJsonMaxDepth + 1), value, error));
  EXPECT_EQ(error.Message, "nested too deep");
  EXPECT_EQ(error.Offset, static_cast<size_t>(wire::kJsonMaxDepth));
  // Objects count as arrays do.
  std::string objects;
  for (int i = 0; i <= wire::kJsonMaxDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(wire::kJsonMaxDepth + 1, '}');
  ASSERT_FALSE(wire::ParseJson(objects, value, error));
  EXPECT_EQ(error.Message, "nested too deep");
}

TEST(JsonDuplicateKeyTest, FoundInLargeObjectsToo) {
  std::string text = "{";
  for (int i = 0; i < 1000; ++i) text += "\"k" + std::to_string(i) + "\":0,";
  const std::string good = text.substr(0, text.size() - 1) + "}";
  EXPECT_EQ(Parse(good).AsObject().size(), 1000u);
  TJsonValue value;
  wire::TJsonParseError error;
  ASSERT_FALSE(wire::ParseJson(text + "\"k500\":1}", value, error));
  EXPECT_EQ(error.Message, "duplicate key in an object");
  EXPECT_EQ(error.Offset, text.size());
}

// Texts that are no valid UTF-8 are written with one U+FFFD for each
// longest start of a valid sequence, and for each other bad byte.
struct Utf8Case {
  const char* title;
  std::string text;
  std::string written;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.title; }

class JsonWriteUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(JsonWriteUtf8Test, ReplacesEachBadSequence) {
  const Utf8Case& c = GetParam();
  const std::string written = wire::WriteJson(TJsonValue(c.text));
  EXPECT_EQ(written, "\"" + c.written + "\"");
  EXPECT_TRUE(wire::IsValidUtf8(written));
  EXPECT_EQ(wire::IsValidUtf8(c.text), c.text == c.written);
}

#define FFFD "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Replacement, JsonWriteUtf8Test,
    ::testing::Values(
        Utf8Case{"valid text unchanged", "gr\xC3\xBC\xC3\x9F / \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F / \xE2\x82\xAC"},
        Utf8Case{"a Latin-1 byte", "caf\xE9!", "caf" FFFD "!"},
        Utf8Case{"a lone continuation byte", "a\x80" "b", "a" FFFD "b"},
        Utf8Case{"a cut three-byte sequence is one replacement", "\xE2\x82" "x", FFFD "x"},
        Utf8Case{"a cut sequence at the end", "x\xF0\x9F\x98", "x" FFFD},
        Utf8Case{"overlong: each byte its own", "\xC0\xAF", FFFD FFFD},
        Utf8Case{"surrogate: each byte its own", "\xED\xA0\x80", FFFD FFFD FFFD},
        Utf8Case{"bytes that never start a sequence", "\xFE\xFF", FFFD FFFD}));
#undef FFFD

TEST(JsonBuildTest, ValuesBuiltInCodeWriteInInsertionOrder) {
  TJsonValue reply;
  reply.Add("id", TJsonValue()).Add("ok", TJsonValue::EmptyObject());
  TJsonValue list;
  list.Push("a").Push(1).Push(int64_t{-2}).Push(true).Push(0.25);
  reply.Add("list", std::move(list));
  EXPECT_EQ(wire::WriteJson(reply), R"({"id":null,"ok":{},"list":["a",1,-2,true,0.25]})");
  EXPECT_EQ(wire::WriteJson(TJsonValue(2.0)), "2.0") << "a double made in code stays a double when read back";
  EXPECT_EQ(wire::WriteJson(TJsonValue(1e300)), "1e+300");
  ASSERT_NE(reply.Find("list"), nullptr);
  EXPECT_EQ(reply.Find("list")->AsArray().size(), 5u);
  EXPECT_EQ(reply.Find("missing"), nullptr);
  EXPECT_EQ(TJsonValue(1).Find("id"), nullptr) << "a value that is no object has no members";
}

TEST(JsonEqualityTest, KindsStayApart) {
  EXPECT_FALSE(TJsonValue(1) == TJsonValue(1.0));
  EXPECT_FALSE(TJsonValue(0.0) == TJsonValue(-0.0));
  EXPECT_FALSE(Parse(R"({"a":1,"b":2})") == Parse(R"({"b":2,"a":1})"));
  EXPECT_TRUE(Parse(R"([{"a":[null]}])") == Parse(R"( [ { "a" : [ null ] } ] )"));
}

}  // namespace
