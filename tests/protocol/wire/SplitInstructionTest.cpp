#include "protocol/wire/SplitInstruction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

struct InstructionCase {
  const char* title;
  std::string text;
  Items tokens;
};

// Failures name the case by its title.
void PrintTo(const InstructionCase& c, std::ostream* os) { *os << c.title; }

class SplitInstructionTest : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(SplitInstructionTest, GivesTokens) {
  const InstructionCase& c = GetParam();
  Items tokens;
  SplitInstruction(c.text, tokens);
  EXPECT_EQ(tokens, c.tokens) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SplitInstructionTest,
    ::testing::Values(
        InstructionCase{"three plain tokens", "create TButton Caption=OK", {"create", "TButton", "Caption=OK"}},
        InstructionCase{"braces protect spaces and vanish", "set Label1 {Caption=Hello World,Left=10}",
                        {"set", "Label1", "Caption=Hello World,Left=10"}},
        InstructionCase{"quotes protect spaces and stay", "set Label1 Caption=\"Hello World\"",
                        {"set", "Label1", "Caption=\"Hello World\""}},
        InstructionCase{"whole token in quotes", "set Label1 \"Caption=Hello World,Left=10\"",
                        {"set", "Label1", "\"Caption=Hello World,Left=10\""}},
        InstructionCase{"empty braces give an empty token", "destroy Button1 {}", {"destroy", "Button1", ""}},
        InstructionCase{"two spaces give an empty token", "get  Button1 Caption", {"get", "", "Button1", "Caption"}},
        InstructionCase{"leading space gives an empty first token", " get Button1", {"", "get", "Button1"}},
        InstructionCase{"trailing space gives an empty last token", "get Button1 ", {"get", "Button1", ""}},
        InstructionCase{"braces do not nest", "set Edit1 {Text=a{b}c d}", {"set", "Edit1", "Text=abc", "d"}},
        InstructionCase{"braces inside quotes vanish", "set Edit1 Text=\"{x}\"", {"set", "Edit1", "Text=\"x\""}},
        InstructionCase{"brace opened inside quotes protects after them", "a \"{b\" c} d", {"a", "\"b\" c", "d"}},
        InstructionCase{"unclosed brace lasts to the end", "create TButton {Caption=OK",
                        {"create", "TButton", "Caption=OK"}},
        InstructionCase{"unclosed brace protects spaces", "set X {a b c", {"set", "X", "a b c"}},
        InstructionCase{"unclosed quote protects spaces", "set X \"a b c", {"set", "X", "\"a b c"}},
        InstructionCase{"a tab does not separate", "create\tTButton x", {"create\tTButton", "x"}},
        InstructionCase{"CR LF are ordinary", "get A b\r\nget B c", {"get", "A", "b\r\nget", "B", "c"}},
        InstructionCase{"NUL and high bytes are ordinary", std::string("a\0\xC3\xBC b", 6),
                        {std::string("a\0\xC3\xBC", 4), "b"}},
        InstructionCase{"empty text gives one empty token", "", {""}},
        InstructionCase{"a single space gives two empty tokens", " ", {"", ""}}));

TEST(SplitInstruction, ClearsThePreviousContent) {
  Items tokens{"old", "older", "oldest", "ancient"};
  SplitInstruction("quit", tokens);
  EXPECT_EQ(tokens, Items{"quit"});
}

}  // namespace
