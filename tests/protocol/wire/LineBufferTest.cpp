#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/wire/LineBuffer.h"

namespace {

using Texts = std::vector<std::string>;

struct FeedCase {
  const char* title;
  size_t maxLine;
  Texts reads;
  Texts events;  // each line as it came, "<too long>" for an over-long one
  size_t heldAfter;
};
void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.title; }

Texts FeedAll(wire::TLineBuffer& buffer, const Texts& reads) {
  Texts events;
  for (const std::string& read : reads) {
    buffer.Feed(
        read,
        [&](std::string_view line) {
          events.emplace_back(line);
          return true;
        },
        [&] {
          events.emplace_back("<too long>");
          return true;
        });
  }
  return events;
}

class LineBufferTest : public ::testing::TestWithParam<FeedCase> {};

TEST_P(LineBufferTest, GivesLinesWhateverTheReads) {
  const FeedCase& c = GetParam();
  wire::TLineBuffer buffer(c.maxLine);
  EXPECT_EQ(FeedAll(buffer, c.reads), c.events);
  EXPECT_EQ(buffer.Held(), c.heldAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Framing, LineBufferTest,
    ::testing::Values(
        FeedCase{"several lines in one read, in order", 100, {"a\nbb\r\nccc\n"}, {"a", "bb", "ccc"}, 0},
        FeedCase{"one line over many reads", 100, {"{\"i", "d\":", "1}", "\r", "\n"}, {"{\"id\":1}"}, 0},
        FeedCase{"a line end and the next line's start in one read", 100, {"one\ntw", "o\nthr"}, {"one", "two"}, 3},
        FeedCase{"an empty line is a line", 100, {"\n\r\n"}, {"", ""}, 0},
        FeedCase{"only the last CR goes", 100, {"a\r\r\n"}, {"a\r"}, 0},
        FeedCase{"a line of exactly the bound, also with CR LF", 4, {"abcd\nabcd\r\n"}, {"abcd", "abcd"}, 0},
        FeedCase{"a line of the bound whose CR and LF come later", 4, {"abcd", "\r", "\n"}, {"abcd"}, 0},
        FeedCase{"one byte over the bound in one read", 4, {"abcde\nok\n"}, {"<too long>", "ok"}, 0},
        FeedCase{"over the bound with no end yet: reported at once, skipped to its end", 4,
                 {"abcdef", "ghij", "kl\nok\n"}, {"<too long>", "ok"}, 0},
        FeedCase{"over the bound when its last read brings the end", 4, {"abc", "de\n", "ok\n"}, {"<too long>", "ok"}, 0},
        FeedCase{"two long lines each reported", 2, {"xxx\nyyy\nz\n"}, {"<too long>", "<too long>", "z"}, 0}));

TEST(LineBufferStopTest, AFalseFromTheHandlerDropsTheRestOfTheRead) {
  wire::TLineBuffer buffer(100);
  Texts lines;
  buffer.Feed(
      "a\nquit\nb\nc", [&](std::string_view line) {
        lines.emplace_back(line);
        return line != "quit";
      },
      [] { return true; });
  EXPECT_EQ(lines, (Texts{"a", "quit"}));
}

TEST(LineBufferMemoryTest, NothingOfAnOverLongLineIsHeld) {
  wire::TLineBuffer buffer(1024);
  int tooLong = 0;
  const std::string chunk(4096, 'x');
  for (int i = 0; i < 256; ++i) {
    buffer.Feed(chunk, [](std::string_view) { return true; }, [&] { return ++tooLong, true; });
    EXPECT_EQ(buffer.Held(), 0u);
  }
  EXPECT_EQ(tooLong, 1);
  EXPECT_TRUE(buffer.Skipping());
}

}  // namespace
