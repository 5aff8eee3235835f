// JSON lines on the real server: the opt-in on a connection of its own
// (text connections see nothing of it), the framing whatever the reads, and
// the error replies after which a connection goes on.
#include <string>

#include <gtest/gtest.h>

#include "harness/ServerFixture.h"

namespace e2e {
namespace {

const std::string kOptIn = "tobrel protocol json\n";
// What this build offers: its operations and value kinds.
const std::string kFeatures =
    R"("create","set","get","destroy","list","reset","quit","integer","boolean","text","list of texts")";
const std::string kJsonGreeting = std::string(R"({"protocol":"json","version":1,"server":")") + TOBREL_VERSION +
                                  R"(","features":[)" + kFeatures + "]}\n";
const std::string kUp = "Connection to client with IP 127.0.0.1 is up";
const std::string kSpeaksJson = "Connection to client with IP 127.0.0.1 speaks JSON lines";

class JsonLines : public ServerTest {
 protected:
  // Connects `client` while `text` is the current client (its greeting goes there) and opts in.
  void OptInBeside(Client& textClient, Client& client) {
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(textClient.ExpectBytes(kGreeting));
    ASSERT_TRUE(client.Send(kOptIn));
    ASSERT_TRUE(client.ExpectBytes(kJsonGreeting));
  }
  // Connects `client` alone and opts in; it was greeted as the current client first.
  void OptInAlone(Client& client) {
    ASSERT_TRUE(ConnectFirst(client));
    ASSERT_TRUE(client.Send(kOptIn));
    ASSERT_TRUE(client.ExpectBytes(kJsonGreeting));
  }

  Client text, json;
};

TEST_F(JsonLines, OptInBesideATextClientWhichSeesNothingOfIt) {
  ASSERT_TRUE(ConnectFirst(text));
  OptInBeside(text, json);
  ASSERT_TRUE(Server().WaitForMessage(kSpeaksJson));
  const std::string log = Server().LogText();
  EXPECT_NE(log.find("Received: tobrel protocol json\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("Received: tobrel protocol json\r\n"), log.find(kSpeaksJson));

  ASSERT_TRUE(json.Send(R"({"id":1,"op":"nothing"})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":1,"error":{"code":"UnknownOp","message":"Unknown op: nothing"}})" "\n"));
  ASSERT_TRUE(text.Send("Foo a b"));
  EXPECT_TRUE(text.ExpectBytes("Unsupported command\r\n"));
  EXPECT_TRUE(text.ExpectSilence());
  EXPECT_TRUE(json.ExpectSilence());
}

// The JSON connection was current: the place leaves it, so a text client
// that comes later is greeted itself, and its replies never reach the JSON one.
TEST_F(JsonLines, AJsonConnectionNeverTakesAnotherConnectionsTexts) {
  OptInAlone(json);
  ASSERT_TRUE(text.Connect());
  ASSERT_TRUE(text.ExpectBytes(kGreeting));
  ASSERT_TRUE(text.Send("Foo a b"));
  EXPECT_TRUE(text.ExpectBytes("Unsupported command\r\n"));
  EXPECT_TRUE(json.ExpectSilence());
}

// Only a first read that begins with the line opts in; later it is an
// instruction of three words like any other.
TEST_F(JsonLines, TheOptInCountsOnlyAsAConnectionsFirstRead) {
  ASSERT_TRUE(ConnectFirst(text));
  ASSERT_TRUE(text.Send("Foo a b"));
  ASSERT_TRUE(text.ExpectBytes("Unsupported command\r\n"));
  ASSERT_TRUE(text.Send(kOptIn));
  EXPECT_TRUE(text.ExpectBytes("Unsupported command\r\n"));
  Client late;
  ASSERT_TRUE(late.Connect());
  ASSERT_TRUE(text.ExpectBytes(kGreeting));
  ASSERT_TRUE(late.Send("tobrel protocol jsonx\n"));
  EXPECT_TRUE(text.ExpectBytes("Unsupported command\r\n"));
  EXPECT_TRUE(late.ExpectSilence());
}

// Requests are lines whatever the reads: the bytes after the opt-in's line
// in the same read, several lines in one read, one line over many reads.
TEST_F(JsonLines, RequestsAreTakenByLineWhateverTheReads) {
  ASSERT_TRUE(ConnectFirst(text));
  ASSERT_TRUE(json.Connect());
  ASSERT_TRUE(text.ExpectBytes(kGreeting));
  ASSERT_TRUE(json.Send(kOptIn + R"({"id":1,"op":"a"})" "\n" R"({"id":2,"op":"b"})" "\r\n" R"({"id":[3],)"));
  ASSERT_TRUE(json.ExpectBytes(kJsonGreeting));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":1,"error":{"code":"UnknownOp","message":"Unknown op: a"}})" "\n"
                               R"({"id":2,"error":{"code":"UnknownOp","message":"Unknown op: b"}})" "\n"));
  for (const char* piece : {R"("op")", ":", R"("c"})", "\r", "\n"}) {
    EXPECT_TRUE(json.ExpectSilence(50ms));
    ASSERT_TRUE(json.Send(piece));
  }
  EXPECT_TRUE(json.ExpectBytes(R"({"id":[3],"error":{"code":"UnknownOp","message":"Unknown op: c"}})" "\n"));
  ASSERT_TRUE(Server().WaitForMessage(R"(Received: {"id":[3],"op":"c"})"));
  EXPECT_TRUE(text.ExpectSilence());
}

TEST_F(JsonLines, InvalidJsonAndATooLongLineGetErrorsAndTheConnectionGoesOn) {
  OptInAlone(json);
  ASSERT_TRUE(json.Send("{\"id\":1,\"op\":\n[1,2\nnull\n\"x\"\n"));
  EXPECT_TRUE(json.ExpectBytes(
      R"({"id":null,"error":{"code":"InvalidJson","message":"Invalid JSON at byte 13: expected a value"}})" "\n"
      R"({"id":null,"error":{"code":"InvalidJson","message":"Invalid JSON at byte 4: expected ',' or ']' in an array"}})" "\n"
      R"({"id":null,"error":{"code":"InvalidJson","message":"A request is a JSON object"}})" "\n"
      R"({"id":null,"error":{"code":"InvalidJson","message":"A request is a JSON object"}})" "\n"));
  // A line of 1 MiB and one byte, in pieces: the error comes once, as soon
  // as the line is too long, and the rest of it up to its end is skipped.
  const std::string piece(64 * 1024, 'x');
  ASSERT_TRUE(json.Send("\"" + piece));
  for (int i = 1; i < 16; ++i) ASSERT_TRUE(json.Send(piece));
  ASSERT_TRUE(json.Send("x\""));
  EXPECT_TRUE(json.ExpectBytes(
      R"({"id":null,"error":{"code":"LineTooLong","message":"Line longer than 1048576 bytes"}})" "\n", 10s));
  ASSERT_TRUE(json.Send(piece + "\n" R"({"id":"after","op":"quit"})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":"after","ok":{}})" "\n"));
  EXPECT_TRUE(json.ExpectClosed(5s));
  EXPECT_TRUE(Server().WaitForExit().has_value());
}

}  // namespace
}  // namespace e2e
