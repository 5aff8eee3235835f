// JSON lines on the real server: the opt-in on a connection of its own
// (text connections see nothing of it), the framing whatever the reads, and
// the error replies after which a connection goes on.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "harness/PeerNamespace.h"
#include "harness/ServerFixture.h"

namespace e2e {
namespace {

const std::string kOptIn = "tobrel protocol json\n";
// What this build offers: its operations and value kinds.
const std::string kFeatures =
    R"("create","set","get","destroy","list","reset","quit","focus","watch","unwatch","dialog","click","change","dblclick","return","close","integer","boolean","text","character","enumeration","list of texts","font","parent")";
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

// Texts with any character go in and come back as they were; the text
// protocol reads the same widgets and sees none of the JSON replies.
TEST_F(JsonLines, CreateSetAndGetWithAnyTextBesideATextClient) {
  ASSERT_TRUE(ConnectFirst(text));
  OptInBeside(text, json);
  const std::string caption = R"(a=b, {c} \"d\" line\nnext gr\u00fc\u00df \u20ac)";
  const std::string captionRaw = "a=b, {c} \\\"d\\\" line\\nnext gr\xC3\xBC\xC3\x9F \xE2\x82\xAC";
  ASSERT_TRUE(json.Send(R"({"id":1,"op":"create","class":"TButton","props":{"Caption":")" + caption +
                        R"(","Left":8}})" "\n"
                        R"({"id":2,"op":"get","name":"Button1","props":["Caption","Left"]})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":1,"ok":{"name":"Button1"}})" "\n"
                               R"({"id":2,"ok":{"Caption":")" + captionRaw + R"(","Left":8}})" "\n"));
  ASSERT_TRUE(text.Send("get Button1 Left,Top"));
  EXPECT_TRUE(text.ExpectBytes("Left=8,Top=0\r\n"));
  ASSERT_TRUE(text.Send("create TEdit Text=typed"));
  EXPECT_TRUE(text.ExpectBytes("Edit2\r\n"));
  ASSERT_TRUE(json.Send(R"({"id":3,"op":"set","name":"Edit2","props":{"Text":"{\"x\":1}"}})" "\n"
                        R"({"id":4,"op":"list"})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(
      R"({"id":3,"ok":{}})" "\n"
      R"({"id":4,"ok":{"widgets":[{"name":"Button1","class":"TButton"},{"name":"Edit2","class":"TEdit"}]}})" "\n"));
  ASSERT_TRUE(text.Send("get Edit2 Text"));
  EXPECT_TRUE(text.ExpectBytes("\"Text={\"\"x\"\":1}\"\r\n"));
  EXPECT_TRUE(text.ExpectSilence());
  EXPECT_TRUE(json.ExpectSilence());
}

// Integers are checked against the property's range; a failed create leaves
// no widget; a failed set says what it applied; no error opens a box.
TEST_F(JsonLines, FailuresAreRepliesAndChangeNothingBeyondWhatTheySay) {
  OptInAlone(json);
  ASSERT_TRUE(json.Send(
      R"({"id":1,"op":"create","class":"TButton","props":{"Left":2147483648}})" "\n"
      R"({"id":2,"op":"create","class":"TButton","props":{"Top":5,"Name":"no good"}})" "\n"
      R"({"id":3,"op":"list"})" "\n"
      R"({"id":4,"op":"create","class":"TButton","props":{"Name":"Go"}})" "\n"
      R"({"id":5,"op":"set","name":"Go","props":{"Left":-4,"Top":2.5}})" "\n"
      R"({"id":6,"op":"set","name":"Go","props":{"Left":-4,"Name":"9"}})" "\n"
      R"({"id":7,"op":"get","name":"Go","props":["Left","Top"]})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(
      R"({"id":1,"error":{"code":"OutOfRange","message":"Left takes an integer from -2147483648 to 2147483647","prop":"Left"}})" "\n"
      R"({"id":2,"error":{"code":"InvalidName","message":"\"no good\" is not a valid component name","prop":"Name"}})" "\n"
      R"({"id":3,"ok":{"widgets":[]}})" "\n"
      R"({"id":4,"ok":{"name":"Go"}})" "\n"
      R"({"id":5,"error":{"code":"WrongType","message":"Top takes an integer, not a number with a fraction","prop":"Top"}})" "\n"
      R"({"id":6,"error":{"code":"InvalidName","message":"\"9\" is not a valid component name","prop":"Name","applied":["Left"]}})" "\n"
      R"({"id":7,"ok":{"Left":-4,"Top":0}})" "\n"));
  // An error box would also say its message on standard error.
  const std::string stderrText = Server().StderrText();
  EXPECT_EQ(stderrText.find("not a valid component name"), std::string::npos) << stderrText;
  EXPECT_EQ(stderrText.find("takes an integer"), std::string::npos) << stderrText;
}

// A peer the access check refuses is closed before anything it sends is
// read: it cannot opt in, and gets no byte.
TEST_F(JsonLines, ARefusedPeerCannotOptIn) {
  PeerNamespace peer;
  if (!peer.Ready()) GTEST_SKIP() << peer.Problem();
  ASSERT_TRUE(ConnectFirst(text));
  const int fd = peer.Connect();
  ASSERT_GE(fd, 0);
  const std::string request = kOptIn + R"({"id":1,"op":"list"})" "\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ASSERT_TRUE(Server().WaitForMessage(std::string("Connection from IP ") + PeerNamespace::kPeerAddress +
                                      " refused: not this machine"));
  std::string received;
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    closed = n <= 0;
  }
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(received, "");
  EXPECT_EQ(Server().LogText().find("speaks JSON lines"), std::string::npos);
  EXPECT_TRUE(text.ExpectSilence());
}

// quit answers, then the window closes as a text quit closes it: the text
// client is told "exit".
TEST_F(JsonLines, QuitAnswersThenTheWindowCloses) {
  ASSERT_TRUE(ConnectFirst(text));
  OptInBeside(text, json);
  ASSERT_TRUE(json.Send(R"({"id":"bye","op":"quit"})" "\n" R"({"id":"never","op":"list"})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"id":"bye","ok":{}})" "\n"));
  EXPECT_TRUE(json.ExpectBytes(R"({"event":"exit","name":"Form1"})" "\n"));
  EXPECT_TRUE(json.ExpectClosed(5s));
  EXPECT_TRUE(text.ExpectBytes("exit"));
  EXPECT_TRUE(text.ExpectClosed(5s));
  EXPECT_TRUE(Server().WaitForExit().has_value());
  EXPECT_NE(Server().LogText().find("Server deactivated"), std::string::npos);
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
  EXPECT_TRUE(json.ExpectBytes(R"({"event":"exit","name":"Form1"})" "\n"));
  EXPECT_TRUE(json.ExpectClosed(5s));
  EXPECT_TRUE(Server().WaitForExit().has_value());
}

}  // namespace
}  // namespace e2e
