// The session format of docs/protocol.md: what each line means to the replay.

#include <gtest/gtest.h>

#include "SessionScript.h"

namespace docs {
namespace {

using Kind = Step::Kind;

std::vector<Step> StepsOf(const std::string& body) {
  auto blocks = ParseSessions("# Title\n\n```session\n" + body + "```\n");
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? std::vector<Step>{} : blocks[0].steps;
}

// Returns 0 when nothing is raised, which no real error can carry because lines count from 1.
int ErrorLine(const std::string& markdown) {
  try {
    ParseSessions(markdown);
  } catch (const FormatError& error) {
    return error.Line();
  }
  return 0;
}

// The last line is a bare "<", which must still yield the line end. No line names a client, so all
// steps belong to A.
TEST(SessionScript, RepliesGetCrLfOthersNot) {
  auto steps = StepsOf("> get Form1 Caption\n< Caption=Form1\n<= exit\n<* click Form1\n<\n");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, Kind::Send);
  EXPECT_EQ(steps[0].text, "get Form1 Caption");
  EXPECT_EQ(steps[1].kind, Kind::Receive);
  EXPECT_EQ(steps[1].text, "Caption=Form1\r\n");
  EXPECT_EQ(steps[2].text, "exit");
  EXPECT_FALSE(steps[2].event);
  EXPECT_EQ(steps[3].text, "click Form1");
  EXPECT_TRUE(steps[3].event);
  EXPECT_EQ(steps[4].text, "\r\n");
  for (const Step& step : steps) EXPECT_EQ(step.client, 'A');
}

// Covers the letter before a marker and inside brackets, an explicit A, and the default when the
// letter is left out.
TEST(SessionScript, ClientLetters) {
  auto steps = StepsOf("[connect B]\nB> quit\nA< Tobrel Exiting\n[closed B]\n[disconnect]\n");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, Kind::Connect);
  EXPECT_EQ(steps[0].client, 'B');
  EXPECT_EQ(steps[1].client, 'B');
  EXPECT_EQ(steps[2].client, 'A');
  EXPECT_EQ(steps[3].kind, Kind::Closed);
  EXPECT_EQ(steps[3].client, 'B');
  EXPECT_EQ(steps[4].kind, Kind::Disconnect);
  EXPECT_EQ(steps[4].client, 'A');
}

// Backslashes are doubled for the C++ literals; the parser sees single ones, except in the log
// line, where it reads an escaped backslash.
TEST(SessionScript, EscapesInTexts) {
  auto steps = StepsOf("> set Memo1 {Caption=a\\r\\nb}\n<* click Memo1\\x20\n| Received: a\\\\b\\t\n");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].text, "set Memo1 {Caption=a\r\nb}");
  EXPECT_EQ(steps[1].text, "click Memo1 ");
  EXPECT_EQ(steps[2].text, "Received: a\\b\t");
  // The length is given because the first byte is NUL, which would otherwise end the expected
  // string at once.
  EXPECT_EQ(Unescape("\\x00\\xff", 1), std::string("\0\xff", 2));
  EXPECT_THROW(Unescape("\\q", 1), FormatError);
  EXPECT_THROW(Unescape("\\x4", 1), FormatError);
  EXPECT_THROW(Unescape("end\\", 1), FormatError);
}

// The dots go but the blank before them stays, and a bare "|" is an empty message rather than a
// mistake.
TEST(SessionScript, LogLinesAndPrefixes) {
  auto steps = StepsOf("| Server listening\n| Component Properties: ...\n|\n");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].kind, Kind::Log);
  EXPECT_FALSE(steps[0].prefix);
  EXPECT_EQ(steps[1].text, "Component Properties: ");
  EXPECT_TRUE(steps[1].prefix);
  EXPECT_EQ(steps[2].text, "");
}

// Quotes inside an error message are ordinary characters and need no escape.
TEST(SessionScript, UserActions) {
  auto steps = StepsOf(
      "[user clicks 105,65]\n[user presses key ctrl+a]\n[user types line one]\n[user closes the window]\n"
      "[error box: \"abc\" is an invalid integer.]\n[user presses OK]\n[user presses Cancel]\n[server exits]\n");
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, Kind::Click);
  EXPECT_EQ(steps[0].x, 105);
  EXPECT_EQ(steps[0].y, 65);
  EXPECT_EQ(steps[1].kind, Kind::Key);
  EXPECT_EQ(steps[1].text, "ctrl+a");
  EXPECT_EQ(steps[2].kind, Kind::Type);
  EXPECT_EQ(steps[2].text, "line one");
  EXPECT_EQ(steps[3].kind, Kind::CloseWindow);
  EXPECT_EQ(steps[4].kind, Kind::ErrorBox);
  EXPECT_EQ(steps[4].text, "\"abc\" is an invalid integer.");
  EXPECT_EQ(steps[5].kind, Kind::PressOk);
  EXPECT_EQ(steps[6].kind, Kind::PressCancel);
  EXPECT_EQ(steps[7].kind, Kind::ServerExits);
}

TEST(SessionScript, CommentsAndBlankLinesAreSkipped) {
  auto steps = StepsOf("# the greeting\n\n[connect]\n< Tobrel Ready\n");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].line, 6);
  EXPECT_EQ(steps[1].line, 7);
}

TEST(SessionScript, OtherCodeBlocksAndHeadings) {
  auto blocks = ParseSessions(
      "# Top\n```sh\n# not a heading\n> not a step\n```\n## Quoting, braces\n```session\n> a b c\n```\n"
      "text\n```session\n> d e f\n```\n");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].heading, "Quoting, braces");
  EXPECT_EQ(blocks[0].line, 7);
  EXPECT_EQ(CaseName(blocks[0]), "L7_Quoting_braces");
  EXPECT_EQ(blocks[1].line, 11);
  ASSERT_EQ(blocks[1].steps.size(), 1u);
  EXPECT_EQ(blocks[1].steps[0].text, "d e f");
}

// A faulty step is reported at its own line, but a fault of the block as a whole, such as being
// empty or never closed, at its opening fence.
TEST(SessionScript, MistakesAreReportedWithTheirLine) {
  EXPECT_EQ(ErrorLine("```session\n> a b c \n```\n"), 2);        // trailing blank
  // The valid step before the mistake shows that the number is that of the faulty line, not of the
  // block's first step.
  EXPECT_EQ(ErrorLine("```session\n< OK\n>get\n```\n"), 3);     // no blank after the marker
  EXPECT_EQ(ErrorLine("```session\n[user waves]\n```\n"), 2);   // unknown action
  // Without a comma the position cannot be split, so the click is refused before any number is
  // read.
  EXPECT_EQ(ErrorLine("```session\n[user clicks 1;2]\n```\n"), 2);
  EXPECT_EQ(ErrorLine("```session\n<* Button1\n```\n"), 2);     // not a notification
  EXPECT_EQ(ErrorLine("```session\nButton1\n```\n"), 2);        // no marker
  EXPECT_EQ(ErrorLine("```session\n>\n```\n"), 2);              // nothing to send
  EXPECT_EQ(ErrorLine("text\n```session\n> a b c\n"), 2);       // never closed
  EXPECT_EQ(ErrorLine("```session\n```\n"), 1);                 // empty
  // The opening fence itself is at fault here, so parsing stops before the step below it is looked
  // at.
  EXPECT_EQ(ErrorLine("```session extra\n> a\n```\n"), 1);
}

}  // namespace
}  // namespace docs
