// The line handling of tobrel-cli --json: ids added, lines refused before
// sending, the opt-in's answer found after what precedes it, reply kinds.

#include "cli/JsonRequests.h"

#include <gtest/gtest.h>

namespace tobrel::cli {
namespace {

TEST(JsonRequestIds, AddsCountedIdsOnlyWhereNoneIsGivenAndKeepsTheRestByteForByte) {
  JsonRequestIds ids;
  struct Case {
    const char* line;
    const char* sent;
  };
  // One counter runs through all the cases, so their order matters. A line with an id of its own,
  // even null, uses up no number, which is why "{}" gets 3 after the 2 above. The id goes in right
  // after the opening brace, with a comma only if members follow; blanks around the object are
  // dropped, those inside stay.
  const Case cases[] = {
      {R"({"op":"list"})", R"({"id":1,"op":"list"})"},
      {R"(  { "op" : "get", "name":"Form1", "props":["Caption"] }  )",
       R"({"id":2, "op" : "get", "name":"Form1", "props":["Caption"] })"},
      {R"({"id":"mine","op":"list"})", R"({"id":"mine","op":"list"})"},
      {R"({"op":"list","id":null})", R"({"op":"list","id":null})"},
      {"{}", R"({"id":3})"},
      {R"({"op":"set","name":"Label1","props":{"Caption":"a=b {c} \"d\""}})",
       R"({"id":4,"op":"set","name":"Label1","props":{"Caption":"a=b {c} \"d\""}})"},
      // Sent unchecked: no id either, the mark taken off.
      {"!{not json", "{not json"},
      {R"(!{"op":"list"})", R"({"op":"list"})"},
  };
  for (const Case& c : cases) {
    const JsonRequest request = ids.Prepare(c.line);
    EXPECT_FALSE(request.refusal) << c.line << ": " << request.refusal.value_or("");
    EXPECT_EQ(request.line, c.sent) << c.line;
  }
}

TEST(JsonRequestIds, RefusesWhatIsNoJsonObjectAndCountsNoIdForIt) {
  JsonRequestIds ids;
  struct Case {
    const char* line;
    const char* reasonPart;
  };
  const Case cases[] = {
      {R"({"op":"list")", "not valid JSON at byte"},
      {R"({"op":"list","op":"get"})", "not valid JSON"},  // a key twice
      {"create TButton {Left=1}", "not valid JSON at byte 1"},
      {R"(["op","list"])", "a request is a JSON object, not an array"},
      {"42", "a request is a JSON object"},
  };
  for (const Case& c : cases) {
    const JsonRequest request = ids.Prepare(c.line);
    // Stops the test here on a missing refusal, because the next line dereferences it.
    ASSERT_TRUE(request.refusal) << c.line;
    EXPECT_NE(request.refusal->find(c.reasonPart), std::string::npos) << *request.refusal;
  }
  // Five refused lines have gone before, yet the first good one gets id 1: a number is used only
  // when a line is sent.
  EXPECT_EQ(ids.Prepare(R"({"op":"list"})").line, R"({"id":1,"op":"list"})");
}

TEST(OptInAnswer, SkipsWhateverComesBeforeTheGreetingLine) {
  const std::string greeting = R"({"protocol":"json","version":1,"server":"1.0","features":[]})";
  struct Case {
    std::string received;
    OptInAnswer::State state;
    std::string skipped;
    std::string rest;
  };
  // An answer counts only once its line end has arrived, so the greeting or "Unsupported command"
  // without one is still incomplete. A line that starts like the greeting but has version 2 or
  // broken JSON is unexpected. Bytes before the greeting go to skipped and those after its line
  // end to rest, so a reply that came in the same read is not lost.
  const Case cases[] = {
      {greeting + "\n", OptInAnswer::State::kAccepted, "", ""},
      {"Hello client\r\n" + greeting + "\r\n", OptInAnswer::State::kAccepted, "Hello client\r\n", ""},
      // A click text has no line end: the greeting follows it at once.
      {"click Button1" + greeting + "\n" + R"({"id":1,"ok":{}})" "\n", OptInAnswer::State::kAccepted, "click Button1",
       R"({"id":1,"ok":{}})" "\n"},
      {"Hello client\r\n" + greeting, OptInAnswer::State::kIncomplete, "", ""},
      {"Hello cl", OptInAnswer::State::kIncomplete, "", ""},
      {"Unsupported command\r\n", OptInAnswer::State::kUnsupported, "", ""},
      {"Hello client\r\nUnsupported command\r\n", OptInAnswer::State::kUnsupported, "", ""},
      {"Unsupported command", OptInAnswer::State::kIncomplete, "", ""},
      {R"({"protocol":"json","version":2})" "\n", OptInAnswer::State::kUnexpected, "", ""},
      {R"({"protocol":"jso)" "\n", OptInAnswer::State::kUnexpected, "", ""},
  };
  for (const Case& c : cases) {
    const OptInAnswer answer = ReadOptInAnswer(c.received);
    EXPECT_EQ(answer.state, c.state) << c.received;
    // Only an accepted answer has its parts compared; the empty strings in the other rows are not
    // looked at.
    if (c.state != OptInAnswer::State::kAccepted) continue;
    EXPECT_EQ(answer.line, greeting);
    EXPECT_EQ(answer.skipped, c.skipped);
    EXPECT_EQ(answer.rest, c.rest);
  }
}

TEST(JsonLines, TellsRepliesErrorsEventsAndQuitApart) {
  EXPECT_EQ(ClassifyJsonLine(R"({"id":1,"ok":{}})"), JsonLineKind::kReply);
  EXPECT_EQ(ClassifyJsonLine(R"({"id":null,"error":{"code":"InvalidJson","message":"x"}})"), JsonLineKind::kError);
  EXPECT_EQ(ClassifyJsonLine(R"({"event":"click","name":"Button1"})"), JsonLineKind::kEvent);
  // A reply of the text protocol is no JSON, so it is reported as unreadable and not as an error
  // reply.
  EXPECT_EQ(ClassifyJsonLine("OK"), JsonLineKind::kUnreadable);
  EXPECT_TRUE(IsQuitRequest(R"({"id":9,"op":"quit"})"));
  // Only the op member makes a quit; the same word as a widget's name or a property's value does
  // not.
  EXPECT_FALSE(IsQuitRequest(R"({"id":9,"op":"set","name":"quit","props":{"Caption":"quit"}})"));
}

}  // namespace
}  // namespace tobrel::cli
