// The client's knowledge of the wire protocol: which instructions are
// answered, and how the unframed stream from the server is cut into
// messages, however the reads happen to cut it.

#include "cli/Protocol.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tobrel::cli {

// The client's view of the wire protocol is tested in two halves. The first half takes an
// instruction as text and checks its token count, whether an answer is to be expected, and which
// fixed answers are possible. The second half feeds a parser with reads, ends the stream or
// declares it quiet, and compares the messages drained from it. The halves meet in the awaited
// instruction, which changes where the parser cuts. This printing operator serves failure output
// and sits outside the unnamed namespace, beside Message, so that argument-dependent lookup finds
// it.
std::ostream& operator<<(std::ostream& out, const Message& m) {
  // The numeric value of the kind is the index, so the names must stand in the order in which
  // Message::Kind declares its values. A kind added there needs a name here, or the index runs
  // past the array.
  static const char* const kKinds[] = {"greeting", "reply", "event", "farewell", "fragment"};
  out << kKinds[static_cast<int>(m.kind)] << " \"";
  // Line ends are written as visible escapes, which keeps a message on one line of output and
  // shows whether it holds a line break.
  for (char c : m.text) {
    if (c == '\r') {
      out << "\\r";
    } else if (c == '\n') {
      out << "\\n";
    } else {
      out << c;
    }
  }
  return out << "\"";
}

namespace {

using Kind = Message::Kind;

// Expected greetings and replies are written without their closing line end: the bytes "OK\r\n"
// become the reply "OK". Line breaks inside a quoted value, and those taken into a notification,
// stay in the text.
Message Greeting() { return {Kind::kGreeting, "Tobrel Ready"}; }
Message Reply(std::string text) { return {Kind::kReply, std::move(text)}; }
Message Event(std::string text) { return {Kind::kEvent, std::move(text)}; }
Message Farewell() { return {Kind::kFarewell, "exit"}; }
Message Fragment(std::string text) { return {Kind::kFragment, std::move(text)}; }

// Next is called only while HasMessage is true, and it must take the message out of the parser for
// this loop to end. Messages still open in the parser are not returned.
std::vector<Message> Drain(StreamParser& parser) {
  std::vector<Message> out;
  while (parser.HasMessage()) out.push_back(parser.Next());
  return out;
}

// ---- Which instructions are answered ----

struct OutcomeCase {
  const char* label;
  std::string instruction;
  Outcome outcome;
};

class ExpectsReplyTest : public ::testing::TestWithParam<OutcomeCase> {};

// The instruction is passed as written, line end included, so the rows also cover the trimming
// that comes before the decision.
TEST_P(ExpectsReplyTest, MirrorsTheServersSplit) {
  EXPECT_EQ(ExpectsReply(GetParam().instruction), GetParam().outcome) << GetParam().instruction;
}

// An answer is due for exactly three tokens, whatever the command word. Two tokens give none, and
// neither do four: "get  Button1 Caption" has an empty token between its two blanks, and a leading
// blank adds one as well. A get of three tokens may or may not be answered. The word quit alone is
// a case of its own, but "quit right now" has three tokens and is answered like any other
// instruction.
INSTANTIATE_TEST_SUITE_P(
    Instructions, ExpectsReplyTest,
    ::testing::Values(
        OutcomeCase{"Create", "create TButton Caption=OK", Outcome::kReply},
        OutcomeCase{"BracedList", "set Label1 {Caption=Hello World,Left=10}", Outcome::kReply},
        OutcomeCase{"QuotedValue", "set Label1 Caption=\"Hello World\"", Outcome::kReply},
        OutcomeCase{"QuotedList", "set Label1 \"Caption=Hello World,Left=10\"", Outcome::kReply},
        OutcomeCase{"UnclosedBrace", "create TButton {Caption=OK", Outcome::kReply},
        OutcomeCase{"EmptyBracedToken", "destroy Button1 {}", Outcome::kReply},
        OutcomeCase{"UnsupportedWord", "Set Button1 Left=10", Outcome::kReply},
        OutcomeCase{"QuotedCommandIsUnsupported", "\"get\" Button1 Caption", Outcome::kReply},
        OutcomeCase{"TrailingControlBytes", "create TButton x\x01\t\r\n", Outcome::kReply},
        OutcomeCase{"Get", "get Button1 Caption,Left", Outcome::kMaybeReply},
        OutcomeCase{"BracedCommandWord", "{get} Button1 Caption", Outcome::kMaybeReply},
        OutcomeCase{"GetWithLineEnd", "get Button1 Caption\r\n", Outcome::kMaybeReply},
        OutcomeCase{"TwoTokens", "destroy Button1", Outcome::kNoReply},
        OutcomeCase{"TwoSpaces", "get  Button1 Caption", Outcome::kNoReply},
        OutcomeCase{"InnerBraceEndsStretch", "set Edit1 {Text=a{b}c d}", Outcome::kNoReply},
        OutcomeCase{"UnprotectedBlank", "set Button1 Caption=a b", Outcome::kNoReply},
        OutcomeCase{"TabDoesNotSeparate", "create\tTButton x", Outcome::kNoReply},
        OutcomeCase{"LeadingSpace", " create TButton x", Outcome::kNoReply},
        OutcomeCase{"Empty", "", Outcome::kNoReply},
        OutcomeCase{"Quit", "quit", Outcome::kQuit},
        OutcomeCase{"QuitWithLineEnd", "quit\r\n", Outcome::kQuit},
        OutcomeCase{"QuitLeadingSpace", " quit", Outcome::kNoReply},
        OutcomeCase{"QuitCapitals", "QUIT", Outcome::kNoReply},
        OutcomeCase{"QuitTwoWords", "quit now", Outcome::kNoReply},
        OutcomeCase{"QuitThreeWords", "quit right now", Outcome::kReply}),
    [](const auto& info) { return std::string(info.param.label); });

// Leading blanks are kept because they count as separators and so change the number of tokens. The
// explicit length 3 keeps the zero byte in the string, which would otherwise end at "a"; the zero
// byte and the blank after it are both trimmed.
TEST(Instruction, TrimsOnlyTrailingWhiteSpace) {
  EXPECT_EQ(TrimInstruction("  get x y \t\r\n"), "  get x y");
  EXPECT_EQ(TrimInstruction(std::string("a\0\x20", 3)), "a");
  EXPECT_EQ(TrimInstruction("\r\n"), "");
}

// Empty text is one token, not none. In "{Text=a{b}c d}" the first closing brace ends the
// protected stretch, so the blank before d separates and the total is four. Braces inside quotes
// have no such effect, which leaves three tokens in the last line.
TEST(Instruction, CountsTokensLikeTheServer) {
  EXPECT_EQ(CountTokens(""), 1u);
  EXPECT_EQ(CountTokens("destroy Button1 {}"), 3u);
  EXPECT_EQ(CountTokens("set Edit1 {Text=a{b}c d}"), 4u);
  EXPECT_EQ(CountTokens("set Edit1 Text=\"{x} y\""), 3u);
}

// Commands are matched with their exact case, so "Get" leads to the unsupported reply. An
// instruction of two tokens has no fixed replies, as it gets no answer. For a get only the error
// is fixed, since its normal answer depends on the widget's values.
TEST(Instruction, FixedRepliesDependOnTheCommand) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(FixedRepliesTo("set Button1 Left=1"), (V{"OK", "Error: Widget name not found"}));
  EXPECT_EQ(FixedRepliesTo("destroy Button1 x"), (V{"Widget destroyed", "Error: Widget name not found"}));
  EXPECT_EQ(FixedRepliesTo("get Button1 Left"), (V{"Error: Widget name not found"}));
  EXPECT_EQ(FixedRepliesTo("create TButton x"), (V{"Unregistered component"}));
  EXPECT_EQ(FixedRepliesTo("Get Button1 Left"), (V{"Unsupported command"}));
  EXPECT_EQ(FixedRepliesTo("quit"), (V{"Tobrel Exiting"}));
  EXPECT_EQ(FixedRepliesTo("destroy Button1"), V{});
}

// ---- Cutting the stream into messages ----

// The reads as they came, what the client waited for, and how the stream ends.
struct StreamCase {
  const char* label;
  std::vector<std::string> reads;
  std::string awaiting;  // the instruction whose reply is awaited, or empty
  std::vector<Message> expected;
};

// The two ways in which input can stop: a pause, after which more may come, or the closed
// connection, after which nothing can.
enum class Ending { kQuiet, kClose };

// The awaited instruction is set before the first read, because the parser needs it while deciding
// where a notification ends. A pause calls Flush, which leaves an unfinished reply waiting. A
// close calls EndOfStream, which hands out the rest as a fragment, as with "Butt".
std::vector<Message> ParseReads(const std::vector<std::string>& reads, const std::string& awaiting, Ending ending) {
  StreamParser parser;
  if (!awaiting.empty()) parser.AwaitReplyTo(awaiting);
  for (const auto& r : reads) parser.Feed(r);
  if (ending == Ending::kQuiet) {
    parser.Flush();
  } else {
    parser.EndOfStream();
  }
  return Drain(parser);
}

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

// Each row ends with a close, so a notification still open after the last read is completed and
// appears among the messages.
TEST_P(StreamTest, CutsIntoMessages) {
  const StreamCase& c = GetParam();
  EXPECT_EQ(ParseReads(c.reads, c.awaiting, Ending::kClose), c.expected);
}

// Notifications have no end mark, so the awaited instruction decides some cuts. "click
// Button1OK\r\n" gives an event and a reply when a set is awaited, because OK is a fixed reply to
// set; when a get or nothing is awaited, it stays one event, line end included. A read that starts
// after an open notification can be the awaited reply even if its text is not fixed, as
// "Caption=Go,Left=1" shows. Inside quotes a line break does not end a reply, and a doubled quote
// does not close the quoted item.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    ::testing::Values(
        StreamCase{"Greeting", {"Tobrel Ready\r\n"}, "", {Greeting()}},
        StreamCase{"GreetingAndReplyInOneRead", {"Tobrel Ready\r\nButton1\r\n"}, "", {Greeting(), Reply("Button1")}},
        StreamCase{"ReplyThenNotification", {"OK\r\nclick CheckBox1"}, "", {Reply("OK"), Event("click CheckBox1")}},
        StreamCase{"JoinedNotifications", {"click Button1click Button2"}, "",
                   {Event("click Button1"), Event("click Button2")}},
        StreamCase{"JoinedWithValues",
                   {"click ListBox1 2click ComboBox1 red greenclick Button1"},
                   "",
                   {Event("click ListBox1 2"), Event("click ComboBox1 red green"), Event("click Button1")}},
        StreamCase{"EmptyValueThenNotification", {"click Memo1 click Button1"}, "",
                   {Event("click Memo1 "), Event("click Button1")}},
        StreamCase{"NotificationsInSeparateReads", {"click Button1", "click Button2"}, "",
                   {Event("click Button1"), Event("click Button2")}},
        StreamCase{"WordClickInsideAValue", {"click Memo1 please click here"}, "",
                   {Event("click Memo1 please click here")}},
        StreamCase{"ValueWithLineBreak", {"click Memo1 line one\r\nline two"}, "",
                   {Event("click Memo1 line one\r\nline two")}},
        StreamCase{"ValueSpreadOverReads", {"click Memo1 a long", " selection"}, "",
                   {Event("click Memo1 a long selection")}},
        StreamCase{"FixedReplyGluedToNotification", {"click Button1OK\r\n"}, "set Button1 Left=1",
                   {Event("click Button1"), Reply("OK")}},
        StreamCase{"FixedReplyOfAnotherCommandStaysInTheValue", {"click Button1OK\r\n"}, "get Button1 Left",
                   {Event("click Button1OK\r\n")}},
        StreamCase{"NothingAwaitedNoReplySplit", {"click Button1OK\r\n"}, "", {Event("click Button1OK\r\n")}},
        StreamCase{"ReplyInTheReadAfterANotification", {"click Button1", "Caption=Go,Left=1\r\n"}, "get Button1 x",
                   {Event("click Button1"), Reply("Caption=Go,Left=1")}},
        StreamCase{"FixedReplyInTheReadAfterANotification", {"click Button1", "OK\r\n"}, "set Button1 Left=1",
                   {Event("click Button1"), Reply("OK")}},
        StreamCase{"FixedReplyCutByTheReads", {"click Button1O", "K\r\n"}, "set Button1 Left=1",
                   {Event("click Button1"), Reply("OK")}},
        StreamCase{"GreetingOfAnotherClientAfterANotification", {"click Button1", "Tobrel Ready\r\n"}, "",
                   {Event("click Button1"), Greeting()}},
        StreamCase{"NotificationThenFarewell", {"click Form1", "exit"}, "", {Event("click Form1"), Farewell()}},
        StreamCase{"FarewellGluedToNotification", {"click Form1exit"}, "", {Event("click Form1"), Farewell()}},
        StreamCase{"Quit", {"Tobrel Exiting\r\nexit"}, "quit", {Reply("Tobrel Exiting"), Farewell()}},
        StreamCase{"GetReplyWithQuotedLineBreaks",
                   {"\"Text=line one\r\nline two\r\n\",Left=3\r\n"},
                   "get Memo1 Text,Left",
                   {Reply("\"Text=line one\r\nline two\r\n\",Left=3")}},
        StreamCase{"DoubledQuotesInAQuotedItem",
                   {"\"Caption=say \"\"hi\"\"\r\nnow\",Left=1\r\nOK\r\n"},
                   "",
                   {Reply("\"Caption=say \"\"hi\"\"\r\nnow\",Left=1"), Reply("OK")}},
        StreamCase{"PrefixOfClickWaits", {"cli", "ck Button1"}, "", {Event("click Button1")}},
        StreamCase{"PrefixOfExitWaits", {"ex", "it"}, "", {Farewell()}},
        StreamCase{"CutReplyAtClose", {"Butt"}, "", {Fragment("Butt")}}),
    [](const auto& info) { return std::string(info.param.label); });

// Splitting one stream at every byte, or reading it byte by byte, gives the
// messages that one read of the whole gives.
struct WholeStream {
  const char* label;
  std::string bytes;
  std::string awaiting;
  std::vector<Message> expected;
};

class SplitAnywhereTest : public ::testing::TestWithParam<WholeStream> {};

// The single read comes first and is an ASSERT, so a wrong expectation stops the test before it is
// repeated for every cut.
TEST_P(SplitAnywhereTest, SameMessagesHoweverTheReadsCutTheStream) {
  const WholeStream& c = GetParam();
  ASSERT_EQ(ParseReads({c.bytes}, c.awaiting, Ending::kClose), c.expected);
  // Starting at 1 and stopping before the size keeps both parts non-empty. The 20 bytes of "Tobrel
  // Exiting\r\nexit" give 19 cuts, one of them between the \r and the \n.
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(ParseReads({c.bytes.substr(0, cut), c.bytes.substr(cut)}, c.awaiting, Ending::kClose), c.expected)
        << "cut after byte " << cut;
  }
  std::vector<std::string> bytes;
  // The arguments 1 and b build a string of one character, so each byte becomes a read of its own.
  for (char b : c.bytes) bytes.emplace_back(1, b);
  EXPECT_EQ(ParseReads(bytes, c.awaiting, Ending::kClose), c.expected) << "byte by byte";
}

// Only streams whose cuts do not depend on the reads belong here. A free-form get reply right
// after a notification would not fit, because there the start of a new read is what separates the
// two.
INSTANTIATE_TEST_SUITE_P(
    Streams, SplitAnywhereTest,
    ::testing::Values(
        WholeStream{"Replies",
                    "Tobrel Ready\r\nButton1\r\nOK\r\n\"Text=a\r\nb\",Left=3\r\nWidget destroyed\r\n",
                    "",
                    {Greeting(), Reply("Button1"), Reply("OK"), Reply("\"Text=a\r\nb\",Left=3"),
                     Reply("Widget destroyed")}},
        WholeStream{"ReplyThenNotification", "OK\r\nclick CheckBox1", "set CheckBox1 Checked=1",
                    {Reply("OK"), Event("click CheckBox1")}},
        WholeStream{"JoinedNotifications",
                    "click Button1click Button2click ListBox1 3",
                    "",
                    {Event("click Button1"), Event("click Button2"), Event("click ListBox1 3")}},
        WholeStream{"NotificationThenFixedReply", "click Button1OK\r\n", "set Button1 Left=1",
                    {Event("click Button1"), Reply("OK")}},
        WholeStream{"QuitAndFarewell", "Tobrel Exiting\r\nexit", "quit", {Reply("Tobrel Exiting"), Farewell()}}),
    [](const auto& info) { return std::string(info.param.label); });

// After "click Button1" the parser cannot tell whether a value will follow, so it holds the
// notification back and reports it as open. That state is not a reply in progress. Flush stands
// for the quiet time that completes it.
TEST(StreamParser, NotificationStaysOpenUntilQuietOrNewMessage) {
  StreamParser parser;
  parser.Feed("click Button1");
  EXPECT_FALSE(parser.HasMessage());
  EXPECT_TRUE(parser.HasOpenNotification());
  EXPECT_FALSE(parser.ReplyInProgress());
  parser.Flush();
  EXPECT_EQ(Drain(parser), std::vector<Message>{Event("click Button1")});
  EXPECT_FALSE(parser.HasOpenNotification());
}

// The first read ends in a line break, but a quote is still open, so the reply is unfinished.
// Flush completes notifications only; if it also gave out this text, the second read would be cut
// off from its beginning.
TEST(StreamParser, FlushLeavesAnUnfinishedReplyWaiting) {
  StreamParser parser;
  parser.Feed("\"Text=a\r\n");
  EXPECT_TRUE(parser.ReplyInProgress());
  parser.Flush();
  EXPECT_FALSE(parser.HasMessage());
  parser.Feed("b\"\r\n");
  EXPECT_EQ(Drain(parser), std::vector<Message>{Reply("\"Text=a\r\nb\"")});
  EXPECT_FALSE(parser.ReplyInProgress());
}

TEST(StreamParser, ReplyAwaitedEndsWithItsArrival) {
  // Once the reply has come, a later read that does not begin a message
  // continues the open notification again.
  StreamParser parser;
  parser.AwaitReplyTo("set Memo1 Left=1");
  parser.Feed("OK\r\nclick Memo1 one");
  // It comes after the read that held OK and before the next one. Without it the parser would
  // still expect an answer to the set instruction while reading what is really the rest of the
  // memo's value.
  parser.StopAwaiting();
  parser.Feed(" two\r\nthree");
  parser.Flush();
  EXPECT_EQ(Drain(parser), (std::vector<Message>{Reply("OK"), Event("click Memo1 one two\r\nthree")}));
}

}  // namespace
}  // namespace tobrel::cli
