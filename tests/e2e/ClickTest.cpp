// Real mouse clicks on the main window and on created widgets: the exact
// notification text, how many of them, and the "Clicked on" log line.
// Notifications carry no line end, so every click is followed by a bounded
// read of everything that arrives, which must equal the expected bytes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"

namespace e2e {
namespace {

// A check box or radio button reacts only inside its indicator and caption,
// not in the empty rest of its rectangle; this is a point on the indicator of
// one placed at (left, top) with the given height.
struct Point {
  int x, y;
};
Point IndicatorOf(int left, int top, int height) { return {left + 7, top + height / 2}; }

// A connected client on a fresh server.
class Click : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ConnectFirst(client_));
  }

  ::testing::AssertionResult Say(const std::string& instruction, const std::string& reply) {
    return Exchange(client_, instruction, reply);
  }

  // Clicks and checks everything that arrives afterwards.
  ::testing::AssertionResult ClickExpecting(Point at, const std::string& notification) {
    if (auto clicked = ClickInForm(at.x, at.y); !clicked) return clicked;
    auto received = ReceivesExactly(client_, notification);
    if (!received) received << " (after a click at " << at.x << "," << at.y << " of the form)";
    return received;
  }

  std::size_t ClicksLogged(const std::string& name) { return CountOf(Server().Messages(), "Clicked on " + name); }

  Client client_;
};

TEST_F(Click, EmptyMainWindowSendsForm1) {
  ASSERT_TRUE(ClickExpecting({160, 200}, "click Form1"));
  EXPECT_EQ(ClicksLogged("Form1"), 1u) << Printable(Server().LogText());
}

// Widgets without a value in their notification send "click " and the name.
struct PlainCase {
  std::string label;
  std::string create;
  std::string name;
  Point at;
};

class PlainClick : public Click, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainClick, SendsClickAndTheName) {
  const PlainCase& c = GetParam();
  ASSERT_TRUE(Say(c.create, c.name + "\r\n"));
  ASSERT_TRUE(ClickExpecting(c.at, "click " + c.name));
  EXPECT_EQ(ClicksLogged(c.name), 1u) << Printable(Server().LogText());

  // Beside the widget the form itself is clicked.
  ASSERT_TRUE(ClickExpecting({300, 220}, "click Form1"));
  EXPECT_EQ(ClicksLogged(c.name), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, PlainClick,
    ::testing::Values(PlainCase{"Button", "create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}", "Button1",
                                {60, 35}},
                      PlainCase{"ToggleBox", "create TToggleBox {Caption=Tog,Left=20,Top=20,Width=80,Height=30}",
                                "ToggleBox1", {60, 35}},
                      PlainCase{"Edit", "create TEdit {Left=20,Top=20,Width=120,Height=26}", "Edit1", {80, 33}},
                      PlainCase{"Label", "create TLabel {Caption=Label,Left=20,Top=20,Width=80,Height=24}", "Label1",
                                {40, 32}},
                      PlainCase{"StaticText",
                                "create TStaticText {Caption=Static,Left=20,Top=20,Width=80,Height=24}",
                                "StaticText1", {40, 32}},
                      PlainCase{"GroupBox", "create TGroupBox {Caption=Group,Left=20,Top=20,Width=140,Height=100}",
                                "GroupBox1", {90, 80}}),
    [](const auto& info) { return info.param.label; });

TEST_F(Click, ListBoxSendsTheIndexOfTheSelectedItem) {
  ASSERT_TRUE(Say("create TListBox {Left=20,Top=20,Width=120,Height=100}", "ListBox1\r\n"));
  ASSERT_TRUE(Say("set ListBox1 Items.CommaText=\"red,green,blue\"", "OK\r\n"));
  const Point first{50, 30}, second{50, 48};

  ASSERT_TRUE(ClickExpecting(second, "click ListBox1 1")) << "the click that selects the second item";
  ASSERT_TRUE(ClickExpecting(second, "click ListBox1 1")) << "a click that leaves the selection as it was";
  EXPECT_TRUE(Say("get ListBox1 ItemIndex", "ItemIndex=1\r\n"));

  // A change made with the keyboard counts as the user's too.
  ASSERT_TRUE(PressKey("Down"));
  EXPECT_TRUE(ReceivesExactly(client_, "click ListBox1 2")) << "after the Down key";

  // A selection made by the server raises no click.
  ASSERT_TRUE(Say("set ListBox1 ItemIndex=0", "OK\r\n"));
  ASSERT_TRUE(ClickExpecting(first, "click ListBox1 0"));
  EXPECT_EQ(ClicksLogged("ListBox1"), 4u) << Printable(Server().LogText());
}

TEST_F(Click, ListBoxWithoutSelectionSendsMinusOne) {
  ASSERT_TRUE(Say("create TListBox {Left=20,Top=20,Width=120,Height=100}", "ListBox1\r\n"));
  ASSERT_TRUE(ClickExpecting({80, 70}, "click ListBox1 -1"));
}

// Combo boxes and memos send their value after the name, unquoted, even when
// it is empty or holds blanks.
struct ValueCase {
  std::string label;
  std::vector<std::string> instructions;  // each answered by the reply of the same index
  std::vector<std::string> replies;
  Point at;
  std::string notification;
};

class ValueClick : public Click, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueClick, SendsTheCurrentValue) {
  const ValueCase& c = GetParam();
  ASSERT_EQ(c.instructions.size(), c.replies.size());
  for (std::size_t i = 0; i < c.instructions.size(); ++i) ASSERT_TRUE(Say(c.instructions[i], c.replies[i]));
  EXPECT_TRUE(ClickExpecting(c.at, c.notification));
  const std::string name = c.notification.substr(6, c.notification.find(' ', 6) - 6);
  EXPECT_EQ(ClicksLogged(name), 1u) << Printable(Server().LogText());
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, ValueClick,
    ::testing::Values(
        ValueCase{"ComboBoxText",
                  {"create TComboBox {Left=20,Top=20,Width=150,Height=28}", "set ComboBox1 {Text=green apple}"},
                  {"ComboBox1\r\n", "OK\r\n"},
                  {50, 34},
                  "click ComboBox1 green apple"},
        ValueCase{"ComboBoxFreshShowsItsName",
                  {"create TComboBox {Left=20,Top=20,Width=150,Height=28}"},
                  {"ComboBox1\r\n"},
                  {50, 34},
                  "click ComboBox1 ComboBox1"},
        ValueCase{"ComboBoxEmpty",
                  {"create TComboBox {Left=20,Top=20,Width=150,Height=28}", "set ComboBox1 Text="},
                  {"ComboBox1\r\n", "OK\r\n"},
                  {50, 34},
                  "click ComboBox1 "},
        ValueCase{"MemoWithoutSelection",
                  {"create TMemo {Left=20,Top=20,Width=150,Height=80}",
                   "set Memo1 Lines.CommaText=\"first line,second line\""},
                  {"Memo1\r\n", "OK\r\n"},
                  {120, 85},
                  "click Memo1 "}),
    [](const auto& info) { return info.param.label; });

TEST_F(Click, CheckBoxSendsOneNotificationPerClick) {
  ASSERT_TRUE(Say("create TCheckBox {Caption=Tick,Left=20,Top=20,Width=120,Height=24}", "CheckBox1\r\n"));
  const Point box = IndicatorOf(20, 20, 24);

  ASSERT_TRUE(ClickExpecting(box, "click CheckBox1"));
  EXPECT_TRUE(Say("get CheckBox1 Checked", "Checked=1\r\n"));
  ASSERT_TRUE(ClickExpecting(box, "click CheckBox1"));
  EXPECT_TRUE(Say("get CheckBox1 Checked", "Checked=0\r\n"));
  EXPECT_EQ(ClicksLogged("CheckBox1"), 2u) << Printable(Server().LogText());
}

TEST_F(Click, RadioButtonNotifiesOnlyWhenItBecomesChecked) {
  ASSERT_TRUE(Say("create TRadioButton {Caption=One,Left=20,Top=20,Width=120,Height=24}", "RadioButton1\r\n"));
  ASSERT_TRUE(Say("create TRadioButton {Caption=Two,Left=20,Top=50,Width=120,Height=24}", "RadioButton2\r\n"));
  const Point one = IndicatorOf(20, 20, 24), two = IndicatorOf(20, 50, 24);

  ASSERT_TRUE(ClickExpecting(one, "click RadioButton1"));
  ASSERT_TRUE(ClickExpecting(one, "")) << "clicking the checked button again";
  ASSERT_TRUE(ClickExpecting(two, "click RadioButton2")) << "the button switched off must not notify";
  EXPECT_TRUE(Say("get RadioButton1 Checked", "Checked=0\r\n"));
  EXPECT_TRUE(Say("get RadioButton2 Checked", "Checked=1\r\n"));

  auto messages = Server().Messages();
  EXPECT_EQ(CountOf(messages, "Clicked on RadioButton1"), 1u) << Printable(Server().LogText());
  EXPECT_EQ(CountOf(messages, "Clicked on RadioButton2"), 1u);
}

// A set of Checked that changes the state notifies right after "OK", inside
// the same instruction; the same value again does not.
struct CheckableCase {
  std::string label;
  std::string cls;   // class name
  std::string name;  // of the first widget
};

class SetChecked : public Click, public ::testing::WithParamInterface<CheckableCase> {};

TEST_P(SetChecked, NotifiesOnEveryChangeOnly) {
  const CheckableCase& c = GetParam();
  ASSERT_TRUE(Say("create " + c.cls + " {Caption=Box,Left=20,Top=20,Width=120,Height=28}", c.name + "\r\n"));
  EXPECT_TRUE(Say("set " + c.name + " Checked=1", "OK\r\nclick " + c.name));
  EXPECT_TRUE(Say("set " + c.name + " Checked=1", "OK\r\n"));
  EXPECT_TRUE(Say("set " + c.name + " Checked=0", "OK\r\nclick " + c.name));
  EXPECT_TRUE(Say("set " + c.name + " Checked=0", "OK\r\n"));
  EXPECT_EQ(ClicksLogged(c.name), 2u) << Printable(Server().LogText());
}

TEST_P(SetChecked, CheckedInCreateDoesNotNotify) {
  const CheckableCase& c = GetParam();
  ASSERT_TRUE(
      Say("create " + c.cls + " {Caption=Box,Checked=1,Left=20,Top=20,Width=120,Height=28}", c.name + "\r\n"));
  EXPECT_TRUE(Say("get " + c.name + " Checked", "Checked=1\r\n"));
  EXPECT_TRUE(Say("set " + c.name + " Checked=0", "OK\r\nclick " + c.name));
}

INSTANTIATE_TEST_SUITE_P(Widgets, SetChecked,
                         ::testing::Values(CheckableCase{"CheckBox", "TCheckBox", "CheckBox1"},
                                           CheckableCase{"ToggleBox", "TToggleBox", "ToggleBox1"}),
                         [](const auto& info) { return info.param.label; });

TEST_F(Click, SetCheckedOnARadioButtonNotifiesOnlyTheNewlyChecked) {
  ASSERT_TRUE(Say("create TRadioButton {Caption=One,Left=20,Top=20,Width=120,Height=24}", "RadioButton1\r\n"));
  ASSERT_TRUE(Say("create TRadioButton {Caption=Two,Left=20,Top=50,Width=120,Height=24}", "RadioButton2\r\n"));
  EXPECT_TRUE(Say("set RadioButton1 Checked=1", "OK\r\nclick RadioButton1"));
  EXPECT_TRUE(Say("set RadioButton1 Checked=1", "OK\r\n"));
  EXPECT_TRUE(Say("set RadioButton2 Checked=1", "OK\r\nclick RadioButton2"));
  EXPECT_TRUE(Say("get RadioButton1 Checked", "Checked=0\r\n"));
}

// A widget whose create was abandoned in its property list gets neither the
// form as parent nor the click handler: it is not shown, and a click where it
// would stand reaches the form.
struct AbandonedCase {
  std::string label;
  std::string create;
  Point at;  // inside the rectangle the widget would have
};

class AbandonedCreate : public Click, public ::testing::WithParamInterface<AbandonedCase> {};

TEST_P(AbandonedCreate, WidgetIsNotShownAndDoesNotNotify) {
  const AbandonedCase& c = GetParam();
  ASSERT_TRUE(Say(c.create, "Button1\r\n"));
  ASSERT_TRUE(ClickExpecting(c.at, "click Form1"));
  EXPECT_EQ(ClicksLogged("Button1"), 0u) << Printable(Server().LogText());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AbandonedCreate,
    ::testing::Values(AbandonedCase{"EmptyList", "create TButton {}", {30, 12}},
                      // The trailing comma leaves an empty item after the bounds were applied.
                      AbandonedCase{"TrailingComma", "create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30,}",
                                    {60, 35}}),
    [](const auto& info) { return info.param.label; });

TEST_F(Click, RenamedWidgetNotifiesUnderItsNewNameAndADestroyedOneNotAtAll) {
  ASSERT_TRUE(Say("create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}", "Button1\r\n"));
  ASSERT_TRUE(Say("set Button1 Name=OkButton", "OK\r\n"));
  ASSERT_TRUE(ClickExpecting({60, 35}, "click OkButton"));
  EXPECT_EQ(ClicksLogged("OkButton"), 1u) << Printable(Server().LogText());

  ASSERT_TRUE(Say("destroy OkButton {}", "Widget destroyed\r\n"));
  ASSERT_TRUE(ClickExpecting({60, 35}, "click Form1"));
  EXPECT_EQ(ClicksLogged("OkButton"), 1u);
}

TEST_F(Click, NotificationGoesToTheClientConnectedFirst) {
  ASSERT_TRUE(Say("create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}", "Button1\r\n"));
  Client second;
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(ReceivesExactly(client_, kGreeting)) << "the second client's greeting goes to the first";

  ASSERT_TRUE(ClickExpecting({60, 35}, "click Button1"));
  EXPECT_TRUE(second.ExpectSilence());
}

using ClickWithoutClient = ServerTest;

TEST_F(ClickWithoutClient, IsLoggedOnlyAndTheNextClientIsServedAsUsual) {
  ASSERT_TRUE(ClickInForm(160, 120));
  ASSERT_TRUE(Server().WaitForMessage("Clicked on Form1"));

  Client client;
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(ReceivesExactly(client, kGreeting)) << "nothing of the earlier click may reach the client";
  EXPECT_TRUE(Exchange(client, "Foo a b", "Unsupported command\r\n"));
  ASSERT_TRUE(ClickInForm(160, 120));
  EXPECT_TRUE(ReceivesExactly(client, "click Form1"));

  for (const auto& m : Server().Messages()) {
    EXPECT_NE(m.rfind("Server: ", 0), 0u) << "the endpoint reported " << Printable(m);
  }
}

}  // namespace
}  // namespace e2e
