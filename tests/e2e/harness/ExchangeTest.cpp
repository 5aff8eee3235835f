#include "harness/Exchange.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

struct DecodeCase {
  const char* text;
  std::vector<std::string> items;
};

// The test oracle for the server's list encoding must decode it the way the
// server does, blanks and stray quotes included.
TEST(DecodeCommaText, FollowsTheServersDecodingRules) {
  const DecodeCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
      {",", {"", ""}},
      {",,", {"", "", ""}},
      {"a,b", {"a", "b"}},
      {"a , b", {"a", "b"}},
      {"a b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"ab\"cd,e", {"ab", "cd", "e"}},
      {"ab\"cd", {"ab\"cd"}},
      {"\"abc", {"abc"}},
      {"a,\"\",b", {"a", "", "b"}},
      {"\"[Property] Caption: TTranslateString = Go\",\"[Property] Hint: TTranslateString = \"",
       {"[Property] Caption: TTranslateString = Go", "[Property] Hint: TTranslateString = "}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCommaText(c.text), c.items) << c.text;
}

}  // namespace
}  // namespace e2e
