// Focus and events of JSON-lines connections on the real server, with real
// keys and clicks: typed keys land in the widget a focus request named, and a
// watched widget's click comes as one event line to the connection watching.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/JsonServerTest.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class JsonEvents : public JsonServerTest {
 protected:
  // Asks for the edit's text until it reads `expected` (typed keys reach the
  // server apart from the connection), for a few seconds at most.
  ::testing::AssertionResult TextBecomes(const std::string& edit, const std::string& expected) {
    const std::string want = R"({"id":0,"ok":{"Text":")" + expected + "\"}}\n";
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      reply = Request(R"({"id":0,"op":"get","name":")" + edit + R"(","props":["Text"]})");
      if (reply == want) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << edit << " reads " << reply;
  }
};

TEST_F(JsonEvents, TypedKeysLandInTheFocusedEdit) {
  ASSERT_EQ(Request(R"({"id":1,"op":"create","class":"TEdit","props":{"Left":10,"Top":10,"Text":""}})"),
            R"({"id":1,"ok":{"name":"Edit1"}})" "\n");
  ASSERT_EQ(Request(R"({"id":2,"op":"create","class":"TEdit","props":{"Left":10,"Top":60,"Text":""}})"),
            R"({"id":2,"ok":{"name":"Edit2"}})" "\n");
  for (const char* name : {"Edit2", "Edit1"}) {
    ASSERT_EQ(Request(R"({"id":3,"op":"focus","name":")" + std::string(name) + "\"}"), R"({"id":3,"ok":{}})" "\n");
    EXPECT_EQ(Request(R"({"id":4,"op":"get","name":"Form1","props":["ActiveControl"]})"),
              R"({"id":4,"ok":{"ActiveControl":")" + std::string(name) + "\"}}\n");
    ASSERT_TRUE(PressKey("a"));
    ASSERT_TRUE(PressKey("b"));
    EXPECT_TRUE(TextBecomes(name, "ab"));
  }
  EXPECT_TRUE(TextBecomes("Edit2", "ab")) << "the keys typed after the second focus went to Edit1 alone";
}

TEST_F(JsonEvents, AWatchedButtonsClickIsOneEvent) {
  ASSERT_EQ(Request(R"({"id":1,"op":"create","class":"TButton","props":{"Left":20,"Top":20,"Width":100,"Height":30}})"),
            R"({"id":1,"ok":{"name":"Button1"}})" "\n");
  ASSERT_EQ(Request(R"({"id":2,"op":"watch","name":"Button1","events":["click"]})"), R"({"id":2,"ok":{}})" "\n");
  ASSERT_TRUE(ClickInForm(70, 35));
  EXPECT_TRUE(ReceivesExactly(json, R"({"event":"click","name":"Button1"})" "\n"));
  ASSERT_TRUE(Server().WaitForMessage("Clicked on Button1"));
  // Unwatched, a click is heard no more.
  ASSERT_EQ(Request(R"({"id":3,"op":"unwatch","name":"Button1","events":["click"]})"), R"({"id":3,"ok":{}})" "\n");
  ASSERT_TRUE(ClickInForm(70, 35));
  ASSERT_TRUE(Server().WaitForMessageCount("Clicked on Button1", 2));
  EXPECT_EQ(Request(R"({"id":4,"op":"list"})"), R"({"id":4,"ok":{"widgets":[{"name":"Button1","class":"TButton"}]}})" "\n");
}

TEST_F(JsonEvents, TypingInAWatchedEditIsAChangeEventPerKeyAndReturnIsOne) {
  ASSERT_EQ(Request(R"({"id":1,"op":"create","class":"TEdit","props":{"Left":10,"Top":10,"Text":""}})"),
            R"({"id":1,"ok":{"name":"Edit1"}})" "\n");
  ASSERT_EQ(Request(R"({"id":2,"op":"watch","name":"Edit1","events":["change","return"]})"), R"({"id":2,"ok":{}})" "\n");
  ASSERT_EQ(Request(R"({"id":3,"op":"focus","name":"Edit1"})"), R"({"id":3,"ok":{}})" "\n");
  ASSERT_TRUE(PressKey("a"));
  ASSERT_TRUE(PressKey("quotedbl"));
  ASSERT_TRUE(PressKey("Return"));
  EXPECT_TRUE(ReceivesExactly(json, R"({"event":"change","name":"Edit1","prop":"Text","value":"a"})" "\n"
                                    R"({"event":"change","name":"Edit1","prop":"Text","value":"a\""})" "\n"
                                    R"({"event":"return","name":"Edit1"})" "\n"));
}

// A text client's quit closes the window: the JSON connection hears exit, then the close.
TEST_F(JsonEvents, ExitReachesAJsonConnectionBeforeItCloses) {
  Client text;
  ASSERT_TRUE(text.Connect());
  ASSERT_TRUE(text.ExpectBytes(kGreeting));
  ASSERT_TRUE(text.Send("quit"));
  EXPECT_TRUE(text.ExpectBytes("Tobrel Exiting\r\nexit"));
  EXPECT_EQ(NextLine(), R"({"event":"exit","name":"Form1"})" "\n");
  EXPECT_TRUE(json.ExpectClosed(5s));
  EXPECT_TRUE(Server().WaitForExit().has_value());
}

}  // namespace
}  // namespace e2e
