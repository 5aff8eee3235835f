// The interpreter driven with instruction texts on the offscreen platform:
// exact reply bytes, exact log message sequences, the widgets' real state.
#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "app/Interpreter.h"
#include "protocol/CommaText.h"
#include "support/InterpreterSession.h"
#include "support/LogCapture.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StoredComponent.h"
#include "util/hood1.h"
#include "widgets/Catalogue.h"

namespace {

// Drives the interpreter with whole instruction texts and compares what comes out with exact
// expectations. Run, from the session fixture, gives back the bytes an instruction sent, while
// LogOf also collects the log messages it wrote. A table of setups, instructions and replies
// covers the plain cases. The tests after it look at log order, the Qt widgets behind the names,
// errors raised halfway through an instruction, and the widget limit. Tests that expect an error
// call Execute themselves and then take from the endpoint what was sent before the throw.
class InterpreterTest : public InterpreterSession {
 protected:
  // Runs one instruction and returns the log messages it wrote.
  std::vector<std::string> LogOf(const std::string& instruction, std::string* reply = nullptr) {
    // Cleared first, so that messages from earlier instructions of the same test don't count as
    // this one's.
    log_.Clear();
    std::string sent = Run(instruction);
    if (reply) *reply = sent;
    return log_.Messages();
  }
};

// One row of the reply table. An empty reply means that the instruction must send nothing at all,
// as for a wrong token count or an unknown property in a get.
struct ReplyCase {
  // Their replies are not compared, so a setup step that fails shows only through the reply to the
  // last instruction.
  std::vector<std::string> setup;  // instructions run first
  std::string instruction;
  std::string reply;
};

class InterpreterReplies : public InterpreterTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(InterpreterReplies, SendsExactlyTheReply) {
  const ReplyCase& c = GetParam();
  for (const auto& s : c.setup) Run(s);
  EXPECT_EQ(Run(c.instruction), c.reply) << c.instruction;
}

// The number in a new name counts the widgets of all classes together: with Button1 there, the
// next edit is Edit2. With Button1 and Button2 made and Button1 destroyed, one widget is left, so
// the count gives 2; Button2 is taken and Button3 results. The name keeps the letter case the
// client typed for the class. In the bounds row the width is cut to 8192 and Left to 2147483647 -
// 8192 = 2147475455, so that the right edge still fits an int.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpreterReplies,
    ::testing::Values(
        ReplyCase{{}, "create TButton Caption=Hi", "Button1\r\n"},
        ReplyCase{{}, "create tbutton Caption=Hi", "button1\r\n"},
        ReplyCase{{}, "create TBUTTON {}", "BUTTON1\r\n"},
        ReplyCase{{}, "create TPanel x", "Unregistered component\r\n"},
        ReplyCase{{}, "create TPersistent x", "Unregistered component\r\n"},
        ReplyCase{{}, "create TComponent x", "Unregistered component\r\n"},
        ReplyCase{{}, "create TLCLComponent x", "Unregistered component\r\n"},
        ReplyCase{{}, "create TCustomEdit {Left=5}", "CustomEdit1\r\n"},
        ReplyCase{{"create TButton x"}, "create TEdit {}", "Edit2\r\n"},
        ReplyCase{{"create TButton x", "create TEdit x"}, "create TButton x", "Button3\r\n"},
        ReplyCase{{"create TButton x", "destroy Button1 x"}, "create TLabel x", "Label1\r\n"},
        // The count names Button2 again after a destroy; the next free number is taken.
        ReplyCase{{"create TButton x", "create TButton x", "destroy Button1 x"}, "create TButton x", "Button3\r\n"},
        ReplyCase{{}, "set Form1 Caption=Main", "OK\r\n"},
        ReplyCase{{}, "set form1 Caption=Main", "Error: Widget name not found\r\n"},
        // Bounds at the ends of the int range are clamped, not overflowed; the
        // main window is at most 8192 pixels wide.
        ReplyCase{{}, "set Form1 {Left=2147483647,Width=2147483647,ClientHeight=2147483647}", "OK\r\n"},
        ReplyCase{{"set Form1 {Width=2147483647,Left=2147483647}"}, "get Form1 Width,Left",
                  "Width=8192,Left=2147475455\r\n"},
        ReplyCase{{"create TGroupBox x"}, "set GroupBox1 {Top=-2147483648,ClientWidth=2147483647}", "OK\r\n"},
        ReplyCase{{}, "get Form1 Caption", "Caption=Form1\r\n"},
        ReplyCase{{}, "get Nothing Caption", "Error: Widget name not found\r\n"},
        ReplyCase{{}, "destroy Form1 x", "Error: Widget name not found\r\n"},
        ReplyCase{{"create TButton x"}, "destroy Button1 {}", "Widget destroyed\r\n"},
        ReplyCase{{"create TButton x"}, "destroy Button1", ""},
        ReplyCase{{"create TButton x"}, "destroy button1 x", "Error: Widget name not found\r\n"},
        ReplyCase{{"create TButton x"}, "Set Button1 Left=10", "Unsupported command\r\n"},
        ReplyCase{{}, "SET a b", "Unsupported command\r\n"},
        ReplyCase{{}, "", ""},
        ReplyCase{{}, "create TButton {Caption=a,b} extra", ""},
        ReplyCase{{"create TButton {Caption=Go,Left=10}"}, "get Button1 Caption,Left,Visible",
                  "Caption=Go,Left=10,Visible=1\r\n"},
        ReplyCase{{"create TButton {Caption=Press me}"}, "get Button1 Caption", "\"Caption=Press me\"\r\n"},
        ReplyCase{{"create TButton x"}, "get Button1 Foo", ""},
        ReplyCase{{"create TButton x"}, "set Button1 Name=OkButton", "OK\r\n"},
        ReplyCase{{"create TButton x", "set Button1 Name=OkButton"}, "get OkButton Name", "Name=OkButton\r\n"},
        ReplyCase{{"create TListBox x", "set ListBox1 Items.CommaText=\"red,green,blue\""},
                  "get ListBox1 Items.CommaText", "\"Items.CommaText=red,green,blue\"\r\n"},
        // The item split drops the quotes, so the blank separates the decoded lines.
        ReplyCase{{"create TMemo x", "set Memo1 Lines.CommaText=\"line one,two\""}, "get Memo1 Lines.CommaText",
                  "\"Lines.CommaText=line,one,two\"\r\n"}));

// The listing is logged before the property step, so it still shows the caption Button1 and not
// the Hi that the instruction asks for.
TEST_F(InterpreterTest, CreateLogsDispatchListingAndPropertyStepInOrder) {
  std::string reply;
  auto log = LogOf("create TButton Caption=Hi", &reply);
  EXPECT_EQ(reply, "Button1\r\n");
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "command: create");
  EXPECT_EQ(log[1], "create: TButton");
  EXPECT_EQ(log[2].rfind("Component Properties: \"[Property] Action: TBasicAction = 0\",", 0), 0u) << log[2];
  EXPECT_NE(log[2].find("\"[Property] Caption: TTranslateString = Button1\""), std::string::npos);
  EXPECT_EQ(log[3], "properties: Caption=Hi");
  EXPECT_EQ(log[4], "properties[0]: Caption=Hi");
}

// The listing goes to the log as the comma-text of its lines, for every class
// a client can create and for values that hold quotes, blanks, line breaks
// or more bytes than a log line keeps.
TEST_F(InterpreterTest, CreateLogsTheCommaTextOfTheListing) {
  // Keeps step with the interpreter's own numbering: nothing is destroyed in the loop, so the nth
  // widget created gets the number n, whatever its class.
  int made = 0;
  for (const TClassInfo* cls : RegisteredClasses()) {
    // Classes skipped here must not raise the counter, or each later name looked up would be one
    // too high.
    if (!cls->IsControl || !cls->Create) continue;
    auto log = LogOf("create " + cls->ClassName + " x");
    ASSERT_GE(log.size(), 3u) << cls->ClassName;
    // Dropping the leading T and adding the number gives the name: TButton created as the first
    // widget is Button1.
    TControl* widget = Widget(cls->ClassName.substr(1) + std::to_string(++made));
    ASSERT_NE(widget, nullptr) << cls->ClassName;
    TStringList listing;
    ListComponentProperties(*widget, listing);
    EXPECT_EQ(log[2], "Component Properties: " + GetCommaText(listing)) << cls->ClassName;
  }
  // Without this the test would pass on an empty registry, having compared nothing.
  EXPECT_GT(made, 0);

  // A component with freely chosen string values can hold what is awkward to give a real widget
  // through an instruction.
  TStoredClass stored("TOddValues");
  for (const char* name : {"Caption", "Hint", "Text", "Lines"})
    stored.Add(name, "TTranslateString", TTypeKind::tkAString);
  TStoredComponent component(stored.Info);
  component.Values["Caption"] = std::string("say \"hi\", \"\"twice\"\"");
  // The quote comes after 5000 plain characters, so it has to be doubled far into a long value.
  component.Values["Hint"] = std::string(5000, 'q') + "\"";
  component.Values["Text"] = std::string(4095, 't') + "\"\"";
  component.Values["Lines"] = std::string("one\r\ntwo,three");
  TStringList listing;
  ListComponentProperties(component, listing);
  // The listing is written in two ways, straight into a string and through a string list; both
  // must give the same bytes.
  std::string direct;
  AppendListingCommaText(component, direct);
  EXPECT_EQ(direct, GetCommaText(listing));
}

TEST_F(InterpreterTest, CreatedWidgetIsARealShownButtonOnTheMainWindowThatClicks) {
  Run("create TButton {Caption=Press me,Left=10,Top=20}");
  TControl* button = Widget("Button1");
  ASSERT_NE(button, nullptr);
  auto* qt = qobject_cast<QPushButton*>(button->Widget());
  ASSERT_NE(qt, nullptr);
  EXPECT_EQ(qt->text().toStdString(), "Press me");
  EXPECT_EQ(qt->pos(), QPoint(10, 20));
  EXPECT_EQ(button->Parent(), form_.get());
  EXPECT_EQ(qt->parentWidget(), form_->Widget());
  EXPECT_TRUE(button->OnClick != nullptr);
  // A click made on the Qt side has to travel through OnClick to the endpoint; the notification
  // carries no line end.
  qt->click();
  EXPECT_EQ(endpoint_.Take(), "click Button1");
}

// The braces vanish but leave an empty third token, so the instruction has a valid form and the
// widget is made. Its single property item is empty, and the step is given up before the widget
// gets its parent and click handler.
TEST_F(InterpreterTest, AbandonedPropertyStepLeavesWidgetUnparentedAndSilent) {
  auto log = LogOf("create TButton {}");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 1], "Wrong property: \"\"");
  EXPECT_EQ(log[log.size() - 2], "properties[0]: ");
  TControl* button = Widget("Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), nullptr);
  EXPECT_FALSE(button->OnClick);
}

TEST_F(InterpreterTest, DispatchLogLines) {
  struct Case {
    std::string instruction;
    std::vector<std::string> log;
  };
  Run("create TButton x");
  // The expected lines show how far each instruction gets. One empty token or only two tokens fail
  // before the command is logged, an unknown command stops after its own name, and an unknown
  // class or widget stops after the name looked up.
  const std::vector<Case> cases = {
      {"", {"Wrong instruction format: \"\""}},
      {"destroy Button1", {"Wrong instruction format: destroy,Button1"}},
      {"create TPanel x", {"command: create", "create: TPanel"}},
      {"Set Button1 Left=10", {"command: Set"}},
      {"set Nope x", {"command: set", "set: Nope"}},
      {"get Nope x", {"command: get", "get: Nope"}},
      {"destroy Nope {}", {"command: destroy", "destroy: Nope"}},
      {"set Button1 Left=7", {"command: set", "set: Button1", "properties: Left=7", "properties[0]: Left=7"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LogOf(c.instruction), c.log) << c.instruction;
}

// OK goes out before the properties are applied, so a client can read OK although the instruction
// then fails. The items are applied in order with no rollback: Left=33 stays, Top=abc throws, and
// Width=99 is not reached.
TEST_F(InterpreterTest, ErrorsEndTheInstructionAfterRepliesAlreadySent) {
  Run("create TButton x");
  try {
    interpreter_->Execute("set Button1 {Left=33,Top=abc,Width=99}");
    FAIL() << "expected a conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "\"abc\" is an invalid integer");
  }
  EXPECT_EQ(endpoint_.Take(), "OK\r\n");
  EXPECT_EQ(Widget("Button1")->Widget()->x(), 33);
  EXPECT_NE(Widget("Button1")->Widget()->width(), 99);

  EXPECT_THROW(interpreter_->Execute("set Button1 Name=Server"), EComponentError);
  EXPECT_EQ(endpoint_.Take(), "OK\r\n");
  EXPECT_THROW(interpreter_->Execute("set Button1 Foo.CommaText=x"), EPropertyError);
}

// Only a change of state notifies: 1 to 0 clicks, 0 to 0 is silent, 0 to 1 clicks again.
TEST_F(InterpreterTest, CheckedSetNotifiesRightAfterOkButNotInsideCreate) {
  EXPECT_EQ(Run("create TCheckBox Checked=1"), "CheckBox1\r\n");
  EXPECT_EQ(Run("set CheckBox1 Checked=0"), "OK\r\nclick CheckBox1");
  EXPECT_EQ(Run("set CheckBox1 Checked=0"), "OK\r\n");
  EXPECT_EQ(Run("set CheckBox1 Checked=1"), "OK\r\nclick CheckBox1");
}

TEST_F(InterpreterTest, DestroyedWidgetLeavesTheListAndItsNameIsFreeAgain) {
  Run("create TButton x");
  Run("create TButton x");
  EXPECT_EQ(Run("destroy Button1 x"), "Widget destroyed\r\n");
  EXPECT_EQ(controls_->Count(), 1);
  EXPECT_EQ(Run("get Button1 Left"), "Error: Widget name not found\r\n");
  // The rename would collide with the first button if destroying it had left its name registered
  // on the form.
  EXPECT_EQ(Run("set Button2 Name=Button1"), "OK\r\n");
  EXPECT_EQ(Run("get Button1 Name"), "Name=Button1\r\n");
}

// The widget limit, made small for the test: a create beyond it raises the
// error before anything is made (no reply, no listing, nothing on the form),
// an unknown class is still answered as such, and a destroy makes room again.
TEST_F(InterpreterTest, CreateBeyondTheWidgetLimitMakesNothing) {
  // Replaces the fixture's interpreter by one on the same form, list and endpoint, with 3 as its
  // widget limit.
  interpreter_ = std::make_unique<TInterpreter>(*form_, *controls_, endpoint_, 3);
  EXPECT_EQ(Run("create TButton x"), "Button1\r\n");
  EXPECT_EQ(Run("create TButton {}"), "Button2\r\n");  // unshown, but it exists
  EXPECT_EQ(Run("create TLabel x"), "Label3\r\n");
  // Counted on the Qt side, so that a widget made and then left behind by the refused create would
  // show.
  const auto children = form_->Widget()->children().size();

  log_.Clear();
  try {
    interpreter_->Execute("create TEdit Text=more");
    FAIL() << "expected the widget limit's error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Too many widgets (at most 3)");
  }
  EXPECT_EQ(endpoint_.Take(), "");
  // The log ends at the class name: the limit is checked before the listing is written.
  EXPECT_EQ(log_.Messages(), (std::vector<std::string>{"command: create", "create: TEdit"}));
  EXPECT_EQ(controls_->Count(), 3);
  EXPECT_EQ(form_->Widget()->children().size(), children);
  EXPECT_EQ(form_->FindComponent("Edit4"), nullptr);
  // Still at the limit, yet the class is looked up first, so this gets the ordinary reply and no
  // error.
  EXPECT_EQ(Run("create TPanel x"), "Unregistered component\r\n");

  EXPECT_EQ(Run("destroy Button2 x"), "Widget destroyed\r\n");
  // Two widgets remain, so the number is 3 again. Label3 does not stand in the way, since only
  // whole names must differ.
  EXPECT_EQ(Run("create TEdit x"), "Edit3\r\n");
  EXPECT_THROW(interpreter_->Execute("create TEdit x"), Exception);
}

}  // namespace
