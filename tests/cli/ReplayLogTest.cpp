// Reading a server's log for a replay: which entries are received
// instructions, entries that span lines, lines inside them that look like
// entries, stamps of other locales, and what is left out. Then which of them
// a replay sends, and when by the log's clock. A log read from a file is
// read as the same text in memory.

#include "cli/ReplayLog.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Errors.h"
#include "cli/ReplayLogFile.h"
#include "cli/ReplayPlan.h"

namespace tobrel::cli {
namespace {

// One log entry, as the server writes it.
std::string Entry(const std::string& stamp, const std::string& message) { return stamp + " -> " + message + "\r\n"; }
// One fixed stamp serves wherever time does not matter. Each call adds a complete line with its
// line end, so the number of calls gives the line numbers, unless a message contains line breaks
// itself.
std::string At(const std::string& message) { return Entry("12/22/26 03:19:01", message); }

// The start of every log, and a client.
const std::string kStart = At("Server listening") + At("Connection to client with IP 127.0.0.1 is up");
// A closing client shows up in the log as an empty received entry, its format error and the entry
// for the lost connection. The empty entry must not become an instruction.
const std::string kClose = At("Received: ") + At("Wrong instruction format: \"\"") + At("Connection to client is down");

// Reduces the log to the instruction texts, so that whole lists can be compared in order.
std::vector<std::string> Texts(const ServerLog& log) {
  std::vector<std::string> texts;
  for (const auto& instruction : log.instructions) texts.push_back(instruction.text);
  return texts;
}

TEST(ServerLog, ReceivedInstructionsInOrderWithoutTheEmptyReads) {
  const std::string text = kStart +                                                            //
                           At("Received: create TButton {Caption=Go}") + At("command: create") +  //
                           At("create: TButton") + At("Component Properties: Caption=Button1") +
                           At("properties: Caption=Go") + At("properties[0]: Caption=Go") +  //
                           At("Clicked on Button1") +                                        //
                           At("Received: destroy Button1") + At("Wrong instruction format: destroy,Button1") +
                           kClose;
  const ServerLog log = ReadServerLog(text);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"create TButton {Caption=Go}", "destroy Button1"}));
  EXPECT_EQ(log.instructions[0].line, 3u);
  EXPECT_EQ(log.instructions[1].line, 10u);
  EXPECT_EQ(log.instructions[0].stamp.secondOfDay, 3 * 3600 + 19 * 60 + 1);
  EXPECT_EQ(log.connections, 1u);
  ASSERT_EQ(log.clicks.size(), 1u);
  EXPECT_EQ(log.clicks[0].name, "Button1");
  EXPECT_EQ(log.clicks[0].line, 9u);
  // One instruction stands before the click, so the value 1 is also the index of the instruction
  // that follows it.
  EXPECT_EQ(log.clicks[0].beforeInstruction, 1u);
  EXPECT_TRUE(log.unconfirmed.empty());
  EXPECT_EQ(log.lines, 14u);
}

// The count covers entries that look like received instructions but have no matching entry after
// them; most rows expect none.
struct SpanCase {
  const char* label;
  std::string log;
  std::vector<std::string> instructions;
  std::size_t unconfirmed = 0;
};

class EntriesThatSpanLines : public ::testing::TestWithParam<SpanCase> {};

// Texts are compared with their inner line breaks, since an instruction must be kept exactly as it
// was received.
TEST_P(EntriesThatSpanLines, GiveTheInstructionsAsReceived) {
  const ServerLog log = ReadServerLog(GetParam().log);
  EXPECT_EQ(Texts(log), GetParam().instructions);
  EXPECT_EQ(log.unconfirmed.size(), GetParam().unconfirmed);
}

// It has no line end of its own, so it can be put inside a value after a line break, where it
// reads like a complete log entry.
const std::string kFakeReceived = "12/22/26 03:19:01 -> Received: destroy Form1 {}";

// A received entry counts once the next entry bears it out: the command word, the format error, or
// for quit the server's deactivation. In StampedLineInside the false line occurs three times. The
// first belongs to the instruction's own text, while the copies in the two properties entries have
// no such follow-up and give the 2 unconfirmed. In FollowUpLost the set is followed directly by
// another received entry, so it is left out and counted as 1. A last line without a line end still
// confirms the entry before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntriesThatSpanLines,
    ::testing::Values(
        SpanCase{"LineBreakInAValue",
                 kStart + At("Received: set Form1 {Caption=one\r\ntwo}") + At("command: set") + At("set: Form1") +
                     At("properties: Caption=one\r\ntwo") + At("properties[0]: Caption=one\r\ntwo"),
                 {"set Form1 {Caption=one\r\ntwo}"}},
        // A line of the instruction that looks like a received instruction,
        // and a later entry that repeats it.
        SpanCase{"StampedLineInside",
                 kStart + At("Received: set Form1 {Caption=one\r\n" + kFakeReceived + "}") + At("command: set") +
                     At("set: Form1") + At("properties: Caption=one\r\n" + kFakeReceived) +
                     At("properties[0]: Caption=one\r\n" + kFakeReceived) + At("Received: get Form1 Caption") +
                     At("command: get"),
                 {"set Form1 {Caption=one\r\n" + kFakeReceived + "}", "get Form1 Caption"},
                 2},
        // The first word holds the line break: the next line repeats it.
        SpanCase{"LineBreakInTheCommand",
                 kStart + At("Received: se\r\nt Form1 x") + At("command: se\r\nt") + At("Received: quit") +
                     At("Server deactivated"),
                 {"se\r\nt Form1 x", "quit"}},
        SpanCase{"WrongFormatOverLines",
                 kStart + At("Received: a\r\n" + kFakeReceived) +
                     At("Wrong instruction format: \"a\r\n12/22/26\",03:19:01,->,Received:,destroy,Form1,") +
                     At("Received: get Form1 Left") + At("command: get"),
                 {"a\r\n" + kFakeReceived, "get Form1 Left"}},
        SpanCase{"CommandEndingInALineBreak",
                 kStart + At("Received: a\r\n b c") + At("command: a\r\n") + At("Received: get Form1 Left") +
                     At("command: get"),
                 {"a\r\n b c", "get Form1 Left"}},
        SpanCase{"QuitInsideAValueIsNoQuit",
                 kStart + At("Received: set Form1 {Caption=x\r\n12/22/26 03:19:01 -> Received: quit}") +
                     At("command: set") + At("set: Form1") +
                     At("properties: Caption=x\r\n12/22/26 03:19:01 -> Received: quit") +
                     At("properties[0]: Caption=x\r\n12/22/26 03:19:01 -> Received: quit"),
                 {"set Form1 {Caption=x\r\n12/22/26 03:19:01 -> Received: quit}"},
                 2},
        // An unclosed quote in a line that a later entry repeats: taken from
        // there, the text would hold three words up to the next get's line.
        SpanCase{"UnclosedQuoteInsideARepeatedEntry",
                 kStart + At("Received: set Form1 {Caption=x\r\n12/22/26 03:19:01 -> Received: get Form1 \"y}") +
                     At("command: set") + At("set: Form1") +
                     At("properties: Caption=x\r\n12/22/26 03:19:01 -> Received: get Form1 \"y") +
                     At("properties[0]: Caption=x\r\n12/22/26 03:19:01 -> Received: get Form1 y") +
                     At("Received: get Form1 Left") + At("command: get") + At("get: Form1"),
                 {"set Form1 {Caption=x\r\n12/22/26 03:19:01 -> Received: get Form1 \"y}", "get Form1 Left"},
                 2},
        SpanCase{"QuitWithoutTheCloseAfterIt", kStart + At("Received: quit"), {}, 1},
        SpanCase{"FollowUpLost", kStart + At("Received: set Form1 Left=1") + At("Received: get Form1 Left") +
                                     At("command: get"),
                 {"get Form1 Left"}, 1},
        SpanCase{"LineEndsConverted",
                 "12/22/26 03:19:01 -> Server listening\n12/22/26 03:19:02 -> Received: get Form1 Left\n"
                 "12/22/26 03:19:02 -> command: get\n",
                 {"get Form1 Left"}},
        SpanCase{"LastLineStillBeingWritten",
                 kStart + At("Received: get Form1 Left") + "12/22/26 03:19:01 -> command: get", {"get Form1 Left"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServerLog, ManyLinesThatLookLikeInstructions) {
  // A memo given hundreds of lines that look like received instructions; the
  // server repeats them in the entries after the instruction.
  std::string fake;
  // Each copy begins with a line break, so it stands at the start of a line, and its number makes
  // it differ from the others.
  for (int i = 0; i < 300; ++i) fake += "\r\n12/22/26 03:19:01 -> Received: get Form1 Left" + std::to_string(i);
  const std::string value = "Lines.CommaText=\"a" + fake + "\"";
  std::string text = kStart;
  std::vector<std::string> expected;
  for (int block = 0; block < 10; ++block) {
    // The value appears twice in a block. Its lines in the received entry are part of the
    // instruction, and only those in the properties entry are counted as unconfirmed: 10 blocks of
    // 300 lines give 3000.
    text += At("Received: set Memo1 " + value) + At("command: set") + At("set: Memo1") + At("properties: " + value);
    expected.push_back("set Memo1 " + value);
    // Real instructions that resemble the false lines follow each block and must all be found
    // again, so a long value may not swallow what comes after it. With the set itself, each block
    // yields 101 instructions.
    for (int i = 0; i < 100; ++i) {
      text += At("Received: get Form1 Left") + At("command: get") + At("get: Form1") + At("sl[i] Left=1");
      expected.push_back("get Form1 Left");
    }
  }
  const ServerLog log = ReadServerLog(text);
  EXPECT_EQ(Texts(log), expected);
  EXPECT_EQ(log.unconfirmed.size(), 3000u);  // the lines inside the properties entries
}

// The shape is learnt from the German stamp on the first line, so the line beginning with 12/22/26
// is no entry and stays in the caption. The instructions fall at 23:59:59, at midnight with the
// date alone, and at 0:00:02, which gives 0, 1 and 3 seconds.
TEST(ServerLog, GermanStampsAndTheDateAloneAtMidnight) {
  const std::string text = Entry("22.12.2026 23:59:59", "Server listening") +
                           Entry("22.12.2026 23:59:59", "Connection to client with IP 127.0.0.1 is up") +
                           Entry("22.12.2026 23:59:59", "Received: set Form1 {Caption=a\r\n12/22/26 03:19:01 -> x}") +
                           Entry("22.12.2026 23:59:59", "command: set") +
                           Entry("23.12.2026", "Received: get Form1 Caption") + Entry("23.12.2026", "command: get") +
                           Entry("23.12.2026 0:00:02", "Received: get Form1 Left") +
                           Entry("23.12.2026 0:00:02", "command: get");
  const ServerLog log = ReadServerLog(text);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"set Form1 {Caption=a\r\n12/22/26 03:19:01 -> x}",
                                                  "get Form1 Caption", "get Form1 Left"}));
  EXPECT_EQ(log.instructions[1].stamp.date, "23.12.2026");
  EXPECT_EQ(log.instructions[1].stamp.secondOfDay, 0);
  EXPECT_EQ(SecondsSinceFirst(log.instructions, 3), (std::vector<long>{0, 1, 3}));
}

// The start already holds one connection and the second entry makes two. The closing entry at the
// end does not lower the count.
TEST(ServerLog, SeveralClientsAreCounted) {
  const std::string text = kStart + At("Connection to client with IP 10.0.0.2 is up") +
                           At("Received: get Form1 Left") + At("command: get") + kClose;
  EXPECT_EQ(ReadServerLog(text).connections, 2u);
}

// A JSON-lines connection beside a text client: its opt-in and its request
// lines (an invalid one too, which no next line confirms as a text one)
// belong to it while it may be connected; a text client's instruction among
// them keeps the text rules; once every connection is down, a line shaped
// like JSON is a text line again.
TEST(ServerLog, JsonLinesConnectionsRequestsAreToldApart) {
  const std::string up = At("Connection to client with IP 127.0.0.1 is up");
  const std::string down = At("Connection to client is down");
  const std::string text = kStart +                                                            //
                           up + At("Received: tobrel protocol json") +                        //
                           At("Connection to client with IP 127.0.0.1 speaks JSON lines") +  //
                           At(R"(Received: {"id":1,"op":"list"})") + At("command: list") +     //
                           At("Received: get Form1 Caption") + At("command: get") +           //
                           At("get: Form1") +                                                  //
                           At(R"(Received: {"op":)") +                                         //
                           At(R"(Received: {"op":"quit"})") + At("command: quit") +            //
                           down + down +                                                       //
                           At(R"(Received: {"id":2})") +                                       //
                           up + At("Received: quit") + At("Server deactivated");
  const ServerLog log = ReadServerLog(text);
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"tobrel protocol json", R"({"id":1,"op":"list"})",
                                                  "get Form1 Caption", R"({"op":)", R"({"op":"quit"})", "quit"}));
  std::vector<std::size_t> connections;
  for (const auto& instruction : log.instructions) connections.push_back(instruction.jsonConnection);
  EXPECT_EQ(connections, (std::vector<std::size_t>{1, 1, 0, 1, 1, 0}));
  // The line after every connection went down has no next line: unconfirmed.
  EXPECT_EQ(log.unconfirmed.size(), 1u);
  EXPECT_TRUE(IsQuit(log.instructions[4]));
  EXPECT_FALSE(IsQuit(log.instructions[1]));
}

// The last text does contain a proper entry, but on its second line; the first line has to carry a
// stamp, because the shape is learnt there.
TEST(ServerLog, WhatIsNoLogIsAnInputError) {
  for (const std::string text : {"", "create TButton x\r\n", "\r\n12/22/26 03:19:01 -> Server listening\r\n"}) {
    try {
      ReadServerLog(text);
      // ADD_FAILURE does not leave the test, so the remaining texts are still tried.
      ADD_FAILURE() << "read: " << text;
    } catch (const CliError& e) {
      EXPECT_EQ(e.Code(), ExitCode::kInput);
    }
  }
}

// A log read from a file finds what the same text read in memory finds,
// whatever its line ends, also where the only CR LF is cut by the file's
// first reading into chunks, or the last line has no line end.
TEST(ServerLog, FromAFileAsFromTheText) {
  // The CR is the 65,536th byte, the LF the next.
  const std::string firstLine = "12/22/26 03:19:01 -> Server listening\n";
  const std::string lfLines = firstLine + std::string(65'535 - firstLine.size(), 'x') + "\r";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"CrLf", kStart + At("Received: set Form1 {Caption=one\ntwo\r\nthree}") + At("command: set") +
                   At("Received: get Form1 Left") + At("command: get") + kClose},
      {"LineEndsConverted", "12/22/26 03:19:01 -> Server listening\n12/22/26 03:19:02 -> Received: get Form1 Left\n"
                            "12/22/26 03:19:02 -> command: get\n"},
      {"CrLfAcrossTheFirstChunk", lfLines + "\n12/22/26 03:19:02 -> Received: get Form1 Left\r\n"
                                            "12/22/26 03:19:02 -> command: get\r\n"},
      {"NoLineEndAtTheEnd", kStart + At("Received: get Form1 Left") + "12/22/26 03:19:01 -> command: get"},
  };
  for (const auto& [label, text] : cases) {
    SCOPED_TRACE(label);
    char path[] = "/tmp/tobrel-cli-log-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    const ServerLog expected = ReadServerLog(text);
    LogFile file(path);
    const ServerLog read = ReadServerLog(file);
    file.Rewind();
    const ServerLog again = ReadServerLog(file);
    unlink(path);
    ASSERT_FALSE(expected.instructions.empty());
    for (const ServerLog* log : {&read, &again}) {
      EXPECT_EQ(Texts(*log), Texts(expected));
      EXPECT_EQ(log->lines, expected.lines);
      EXPECT_EQ(log->unconfirmed, expected.unconfirmed);
    }
  }
}

// A log of four instructions, the last a quit.
ServerLog FourInstructions() {
  // The quit needs the deactivation entry after it to be confirmed; without that entry the log
  // would hold only three instructions.
  return ReadServerLog(kStart + At("Received: get Form1 Left") + At("command: get") +
                       At("Received: get Form1 Top") + At("command: get") + At("Received: get Form1 Width") +
                       At("command: get") + At("Received: quit") + At("Server deactivated"));
}

// The same options object is changed step by step, so each pair of checks builds on the settings
// above it and their order matters. The stop position counts from 1 and names the first
// instruction that is not sent: 2 gives a count of 1.
TEST(ReplayPlan, StopsBeforeQuitUnlessAskedAndWhereAsked) {
  const ServerLog log = FourInstructions();
  Options options;
  EXPECT_EQ(PlanReplay(log, options).count, 3u);
  EXPECT_EQ(PlanReplay(log, options).stop, ReplayPlan::Stop::kQuit);
  options.withQuit = true;
  EXPECT_EQ(PlanReplay(log, options).count, 4u);
  EXPECT_EQ(PlanReplay(log, options).stop, ReplayPlan::Stop::kEnd);
  options.stopAt = 2;
  EXPECT_EQ(PlanReplay(log, options).count, 1u);
  EXPECT_EQ(PlanReplay(log, options).stop, ReplayPlan::Stop::kStopAt);
  options.stopAt = 5;  // beyond the log: all of it
  EXPECT_EQ(PlanReplay(log, options).count, 4u);
  options.withQuit = false;
  options.stopAt = 4;  // the quit itself
  // Both limits fall on the fourth instruction here. The quit is the reason reported, not the
  // requested position.
  EXPECT_EQ(PlanReplay(log, options).stop, ReplayPlan::Stop::kQuit);
}

// Every stamp has the same date text, so a new day can be told only from the seconds going
// backwards. From 86399 to 0 is one second. The last step from 5 to 3 counts as almost a full day,
// 86398 seconds, which added to 7 gives 86405. Equal stamps add nothing.
TEST(ReplayPlan, SecondsFollowTheStampsAcrossMidnight) {
  std::vector<LoggedInstruction> instructions;
  for (int second : {86398, 86399, 0, 0, 5, 3}) instructions.push_back({1, Stamp{"d", second}, "x"});
  EXPECT_EQ(SecondsSinceFirst(instructions, 6), (std::vector<long>{0, 1, 2, 2, 7, 86405}));
  // The second argument limits how many instructions are timed, so the result has two values
  // although six are given.
  EXPECT_EQ(SecondsSinceFirst(instructions, 2), (std::vector<long>{0, 1}));
}

}  // namespace
}  // namespace tobrel::cli
