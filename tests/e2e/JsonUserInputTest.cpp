// What the user does with real keys and the mouse, heard over JSON lines:
// keys typed into a password edit land in its Text while the screen shows
// none of them; a real double click on a watched widget is its dblclick; a
// click, a key or typing on each watched class of input widget is one change
// event (or one per step) with the value a get then reads.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/JsonServerTest.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Area {
  int x, y, width, height;  // in the form's client area
};

class JsonUserInput : public JsonServerTest {
 protected:
  // A request whose reply is {} (or the object given).
  ::testing::AssertionResult Ok(const std::string& request, const std::string& body = "{}") {
    const std::string reply = Request(request);
    const std::string want = R"({"id":0,"ok":)" + body + "}\n";
    if (reply == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << request << " was answered " << reply;
  }
  // Creates a widget named `name` of the class with the props (a JSON object's members).
  ::testing::AssertionResult Create(const std::string& cls, const std::string& name, const std::string& props) {
    return Ok(R"({"id":0,"op":"create","class":")" + cls + R"(","props":{"Name":")" + name + "\"," + props + "}}",
              R"({"name":")" + name + "\"}");
  }
  // Asks for the property until it reads `value` (JSON), for a few seconds:
  // typed keys reach the server apart from the connection.
  ::testing::AssertionResult Becomes(const std::string& name, const std::string& prop, const std::string& value) {
    const std::string want = R"({"id":0,"ok":{")" + prop + "\":" + value + "}}\n";
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      reply = Request(R"({"id":0,"op":"get","name":")" + name + R"(","props":[")" + prop + "\"]}");
      if (reply == want) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(20ms);
    }
    return ::testing::AssertionFailure() << name << "'s " << prop << " reads " << reply;
  }
  // The change event of the widget with that value, as a line.
  static std::string Change(const std::string& name, const std::string& prop, const std::string& value) {
    return R"({"event":"change","name":")" + name + R"(","prop":")" + prop + R"(","value":)" + value + "}\n";
  }
  // Types each key of `keys` (X key names) into what has the focus.
  static ::testing::AssertionResult Type(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      if (auto pressed = PressKey(key); !pressed) return pressed;
    }
    return ::testing::AssertionSuccess();
  }
};

// Polls the screen until the two areas (of one size) look alike, or differ
// (`alike` false), for a few seconds: the window paints at its own pace.
::testing::AssertionResult Looks(const Area& a, const Area& b, bool alike) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    const std::string first = ScreenPixels(kFormLeft + a.x, kFormTop + a.y, a.width, a.height);
    const std::string second = ScreenPixels(kFormLeft + b.x, kFormTop + b.y, b.width, b.height);
    if (!first.empty() && !second.empty() && (first == second) == alike) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << "the areas at " << a.x << "," << a.y << " and " << b.x << "," << b.y
                                           << (alike ? " differ" : " look alike")
                                           << (first.empty() || second.empty() ? " (the screen could not be read)" : "");
    }
    std::this_thread::sleep_for(100ms);
  }
}

// Typed into a password edit, keys land in its Text, and the edit shows what
// another password edit with another text of the same length shows: not the
// text. The same edit with a plain echo shows it. Both ways to a password
// edit: EchoMode emPassword, and a PasswordChar.
TEST_F(JsonUserInput, APasswordEditTakesTypedKeysAndShowsNoneOfThem) {
  const std::string box = R"("Left":10,"Width":140,"Height":28,"Text":"")";
  ASSERT_TRUE(Create("TEdit", "Typed", R"("Top":10,"EchoMode":"emPassword",)" + box));
  ASSERT_TRUE(Create("TEdit", "Other", R"("Top":45,"EchoMode":"emPassword",)" + box));
  ASSERT_TRUE(Create("TEdit", "Plain", R"("Top":80,)" + box));
  ASSERT_TRUE(Create("TEdit", "Starred", R"("Top":115,"PasswordChar":"*",)" + box));
  ASSERT_TRUE(Create("TEdit", "OtherStarred", R"("Top":150,"PasswordChar":"*",)" + box));
  ASSERT_TRUE(Create("TButton", "Away", R"("Left":200,"Top":10,"Caption":"Away")"));
  for (const char* name : {"Typed", "Starred"}) {
    ASSERT_TRUE(Ok(R"({"id":0,"op":"focus","name":")" + std::string(name) + "\"}"));
    ASSERT_TRUE(Type({"s", "3", "c", "R", "e", "t"}));
    EXPECT_TRUE(Becomes(name, "Text", R"("s3cRet")"));
  }
  ASSERT_TRUE(Ok(R"({"id":0,"op":"set","name":"Other","props":{"Text":"wxyzwx"}})"));
  ASSERT_TRUE(Ok(R"({"id":0,"op":"set","name":"OtherStarred","props":{"Text":"wxyzwx"}})"));
  ASSERT_TRUE(Ok(R"({"id":0,"op":"set","name":"Plain","props":{"Text":"s3cRet"}})"));
  // No edit has the focus (and so no text cursor) while the screen is compared.
  ASSERT_TRUE(Ok(R"({"id":0,"op":"focus","name":"Away"})"));
  const auto edit = [](int top) { return Area{10, top, 140, 28}; };
  EXPECT_TRUE(Looks(edit(10), edit(45), true)) << "the typed password shows as another one of its length";
  EXPECT_TRUE(Looks(edit(115), edit(150), true)) << "the typed starred password shows as another one";
  EXPECT_TRUE(Looks(edit(10), edit(80), false)) << "a plain edit shows the text";
  EXPECT_TRUE(Looks(edit(115), edit(80), false)) << "a plain edit shows the text";
  EXPECT_TRUE(Looks(edit(10), edit(115), false)) << "stars are no dots";
}

TEST_F(JsonUserInput, ARealDoubleClickOnAWatchedWidgetIsADblclick) {
  ASSERT_TRUE(Create("TEdit", "Field", R"("Left":20,"Top":20,"Width":150,"Text":"two words")"));
  ASSERT_TRUE(Create("TListBox", "Choices", R"("Left":20,"Top":70,"Width":150,"Height":80,"Items":["one","two"])"));
  ASSERT_TRUE(Ok(R"({"id":0,"op":"watch","name":"Field","events":["dblclick"]})"));
  ASSERT_TRUE(Ok(R"({"id":0,"op":"watch","name":"Choices","events":["dblclick"]})"));
  ASSERT_TRUE(ClickInForm(60, 32, 2));
  EXPECT_EQ(NextLine(), R"({"event":"dblclick","name":"Field"})" "\n");
  ASSERT_TRUE(ClickInForm(60, 78, 2));  // on the list's first row, inside its viewport
  EXPECT_EQ(NextLine(), R"({"event":"dblclick","name":"Choices"})" "\n");
  // A single click is none.
  const size_t clicks = CountOf(Server().Messages(), "Clicked on Field");
  ASSERT_TRUE(ClickInForm(60, 32));
  ASSERT_TRUE(Server().WaitForMessageCount("Clicked on Field", clicks + 1));
  EXPECT_TRUE(ReceivesExactly(json, "", 300ms, 0ms)) << "nothing but the double clicks";
}

// Each class of input widget, changed by the user with a real click or real
// keys, raises one change event per step, with what a get then reads.
TEST_F(JsonUserInput, TheUsersChangesOfEachInputClassAreChangeEvents) {
  ASSERT_TRUE(Create("TCheckBox", "Agree", R"("Left":10,"Top":10,"Width":120,"Height":22,"Caption":"Agree")"));
  ASSERT_TRUE(Create("TListBox", "Fruit", R"("Left":10,"Top":40,"Width":120,"Height":70,"Items":["apple","pear","plum"])"));
  ASSERT_TRUE(Create("TComboBox", "Colour",
                     R"("Left":150,"Top":10,"Width":120,"Style":"csDropDownList","Items":["red","green","blue"],"ItemIndex":0)"));
  ASSERT_TRUE(Create("TMemo", "Notes", R"("Left":150,"Top":50,"Width":150,"Height":80,"Lines":[])"));
  ASSERT_TRUE(Create("TScrollBar", "Level",
                     R"("Left":10,"Top":150,"Width":200,"Height":18,"Min":0,"Max":100,"SmallChange":5,"Position":0)"));
  for (const char* name : {"Agree", "Fruit", "Colour", "Notes", "Level"})
    ASSERT_TRUE(Ok(R"({"id":0,"op":"watch","name":")" + std::string(name) + R"(","events":["change"]})"));

  // A click on the check box.
  ASSERT_TRUE(ClickInForm(30, 21));
  EXPECT_EQ(NextLine(), Change("Agree", "State", R"("cbChecked")"));
  EXPECT_TRUE(Becomes("Agree", "State", R"("cbChecked")"));

  // A click on the list's first item, then Down to the second.
  ASSERT_TRUE(ClickInForm(50, 48));
  EXPECT_EQ(NextLine(), Change("Fruit", "ItemIndex", "0"));
  ASSERT_TRUE(PressKey("Down"));
  EXPECT_EQ(NextLine(), Change("Fruit", "ItemIndex", "1"));
  EXPECT_TRUE(Becomes("Fruit", "ItemIndex", "1"));

  // The combo box's next item by a key.
  ASSERT_TRUE(Ok(R"({"id":0,"op":"focus","name":"Colour"})"));
  ASSERT_TRUE(PressKey("Down"));
  EXPECT_EQ(NextLine(), Change("Colour", "Text", R"("green")"));
  EXPECT_TRUE(Becomes("Colour", "Text", R"("green")"));

  // Typed into the memo: a change per key, the lines as a get reads them (a
  // line end that ends the text starts no line).
  ASSERT_TRUE(Ok(R"({"id":0,"op":"focus","name":"Notes"})"));
  ASSERT_TRUE(Type({"a", "Return", "b"}));
  EXPECT_EQ(NextLine(), Change("Notes", "Lines", R"(["a"])"));
  EXPECT_EQ(NextLine(), Change("Notes", "Lines", R"(["a"])"));
  EXPECT_EQ(NextLine(), Change("Notes", "Lines", R"(["a","b"])"));
  EXPECT_TRUE(Becomes("Notes", "Lines", R"(["a","b"])"));

  // A click on the scroll bar's right arrow: one small change.
  ASSERT_TRUE(ClickInForm(10 + 200 - 6, 159));
  EXPECT_EQ(NextLine(), Change("Level", "Position", "5"));
  EXPECT_TRUE(Becomes("Level", "Position", "5"));

  EXPECT_TRUE(ReceivesExactly(json, "", 300ms, 0ms)) << "one event for each step";
}

}  // namespace
}  // namespace e2e
