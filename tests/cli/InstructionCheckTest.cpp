// The checks before sending, on the catalogue built into the client: what
// they refuse, with which words, and what they let through; the widgets the
// client follows through a session; and the names offered for a mistyped one.

#include "cli/InstructionCheck.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cli/Catalogue.h"
#include "cli/NearestNames.h"
#include "support/RequiredClasses.h"

namespace tobrel::cli {
namespace {

// A session that made a button, a list box and a check box (renamed Agree).
KnownWidgets Session() {
  // The window needs no Learn call: Form1 is known from the catalogue alone.
  KnownWidgets widgets(Catalogue::BuiltIn());
  // Learn takes an instruction and the server's reply to it. For a create the reply is the new
  // widget's name, while the class is read from the instruction in any case: "tlistbox" below is
  // later found as TListBox.
  widgets.Learn("create TButton {Caption=Go}", "Button1");
  widgets.Learn("create tlistbox {Left=1}", "listbox2");
  // The Name in the property list wins over the reply, so this widget is known as Agree and
  // CheckBox3 finds nothing.
  widgets.Learn("create TCheckBox {Name=Agree,Left=1}", "CheckBox3");
  return widgets;
}

// One instruction with the full text of its refusal. The text is compared whole, so a change of
// wording in the checks has to be made here too. The label becomes part of the test's name and
// must be unique and alphanumeric.
struct CheckCase {
  const char* label;
  std::string instruction;
  std::optional<std::string> refusal;  // none: sent
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, RefusesWhatTheServerCannotTakeAndSaysWhy) {
  // Comparing the optionals serves both tables: an instruction to be sent must give no refusal at
  // all, and a refused one must give exactly these words. Session() is built anew for each case,
  // so no case depends on another.
  EXPECT_EQ(CheckInstruction(GetParam().instruction, Session()), GetParam().refusal) << GetParam().instruction;
}

// The form is checked even for widgets the session does not know, such as Label9 and Edit3, as it
// needs no class. "set Button1 Caption=a b" splits into set, Button1, Caption=a and b, hence 4
// words; the hint repeats the list in braces unless the line has braces already. Items are taken
// in order and the first bad one is reported: after "Text=a=b" the misspelt Captoin goes
// unmentioned. For numbers, $FFFFFFFF is 4294967295, above Left's 2147483647, and
// -$FFFFFFFFFFFFFFFF must be printed in full though it does not fit a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Refused, Check,
    ::testing::Values(
        CheckCase{"UnknownClass", "create TButon {Left=1}", "there is no widget class 'TButon'; did you mean 'TButton'?"},
        CheckCase{"ClassFarFromAny", "create Foo x", "there is no widget class 'Foo'"},
        CheckCase{"SeveralNearNames", "create TCustom x",
                  "there is no widget class 'TCustom'; did you mean 'TCustomEdit', 'TCustomMemo' or 'TCustomLabel'?"},
        CheckCase{"WindowClass", "create TForm1 x",
                  "'TForm1' is the class of the window itself, which is there once, as Form1"},
        CheckCase{"NoControl", "create TComponent x", "'TComponent' is no control, so the server creates none"},
        CheckCase{"UnknownPropertyOnCreate", "create TButton {Captoin=Go}",
                  "TButton has no property 'Captoin'; did you mean 'Caption'?"},
        CheckCase{"UnknownPropertyOnSet", "set Button1 Captoin=Go",
                  "TButton has no property 'Captoin'; did you mean 'Caption'?"},
        CheckCase{"UnknownPropertyOnForm", "set Form1 Hight=10", "TForm1 has no property 'Hight'; did you mean 'Height'?"},
        CheckCase{"UnknownPropertyOnGet", "get Button1 Caption,Widht",
                  "TButton has no property 'Widht'; did you mean 'Width'?"},
        CheckCase{"FollowsTheClassOfARenamedWidget", "set Agree Captoin=x",
                  "TCheckBox has no property 'Captoin'; did you mean 'Caption'?"},
        CheckCase{"NotAnInteger", "set Button1 Left=1e3",
                  "TButton's Left takes a whole number (decimal, or $ or 0x hexadecimal, % binary, & octal, with an "
                  "optional sign), which '1e3' is not"},
        CheckCase{"TrailingBlankInAnInteger", "set Button1 {Left=10 }",
                  "TButton's Left takes a whole number (decimal, or $ or 0x hexadecimal, % binary, & octal, with an "
                  "optional sign), which '10 ' is not"},
        CheckCase{"OutOfTheTypeRange", "set Button1 Cursor=40000",
                  "TButton's Cursor takes a number from -32768 to 32767, not 40000 (the server would store another "
                  "one)"},
        CheckCase{"OutOfThirtyTwoBits", "set Button1 Left=$FFFFFFFF",
                  "TButton's Left takes a number from -2147483648 to 2147483647, not 4294967295 (the server would "
                  "store another one)"},
        CheckCase{"NegativeHexOutOfRange", "set Form1 Width=-$FFFFFFFFFFFFFFFF",
                  "TForm1's Width takes a number from -2147483648 to 2147483647, not -18446744073709551615 (the "
                  "server would store another one)"},
        CheckCase{"BooleanSpelledOut", "set Agree Checked=true", "TCheckBox's Checked takes 0 or 1, not 'true'"},
        CheckCase{"BooleanTwo", "create TCheckBox {Checked=2}", "TCheckBox's Checked takes 0 or 1, not '2'"},
        CheckCase{"ListWithoutCommaText", "set listbox2 Items=a", "TListBox's Items holds a list: write it as Items.CommaText"},
        CheckCase{"CommaTextOfNoList", "set Button1 Caption.CommaText=a",
                  "TButton's Caption holds no list, so Caption.CommaText reaches nothing"},
        CheckCase{"OtherSuffixOfAList", "set listbox2 Items.Text=a",
                  "TListBox's Items is written as Items.CommaText, not as 'Items.Text'"},
        CheckCase{"DottedUnknown", "get Button1 Foo.CommaText", "TButton has no property 'Foo'"},
        CheckCase{"TwoDots", "get listbox2 Items.CommaText.x",
                  "TListBox has no property 'Items.CommaText.x' (a dotted name is a list property and CommaText, such "
                  "as Items.CommaText)"},
        CheckCase{"NameNoIdentifier", "set Button1 Name=1st",
                  "'1st' is no widget name: a letter or underscore first, then letters, digits and underscores"},
        CheckCase{"NameTaken", "set Button1 Name=agree",
                  "the name 'agree' is taken: another component of the window is Agree"},
        CheckCase{"NameOfTheEndpoint", "create TLabel {Name=Server}",
                  "the name 'Server' is taken: another component of the window is Server"},
        CheckCase{"SecondItem", "set Button1 {Caption=Hello World,Lfet=3}",
                  "TButton has no property 'Lfet'; did you mean 'Left'?"},
        // The form, on any widget: the server would stop at the item, or not answer at all.
        CheckCase{"ItemWithoutValue", "create TButton {Caption,Left=20}",
                  "the item 'Caption' is not name=value: the server stops at it"},
        CheckCase{"EmptyList", "create TButton {}",
                  "the property list is empty: the server stops at its one empty item; give at least one name=value"},
        CheckCase{"EmptyListOnSet", "set Label9 {}",
                  "the property list is empty: the server stops at its one empty item; give at least one name=value"},
        CheckCase{"EmptyItem", "set Button1 {Left=1,}",
                  "the property list holds an empty item (two commas in a row, or one at an end): the server stops "
                  "at it"},
        CheckCase{"AfterABrokenItemTheServerStops", "set Button1 {Text=a=b,Captoin=x}",
                  "the item 'Text=a=b' is not name=value (a value cannot hold '='): the server stops at it"},
        CheckCase{"QuotedEqualsSign", "set Label9 Caption=\"a=b\"",
                  "the item 'Caption=a=b' is not name=value (a value cannot hold '='): the server stops at it"},
        CheckCase{"BlanksOutsideBraces", "set Edit3 Text=a b c",
                  "the server would see 5 words, not 3, and answer nothing; braces keep the blanks of a property "
                  "list: {Text=a b c}"},
        CheckCase{"NotThreeWords", "set Button1 Caption=a b",
                  "the server would see 4 words, not 3, and answer nothing; braces keep the blanks of a property "
                  "list: {Caption=a b}"},
        CheckCase{"BlanksBesideBraces", "create TButton {Caption=Go} Left=1",
                  "the server would see 4 words, not 3, and answer nothing; braces keep the blanks of a property "
                  "list"},
        CheckCase{"BlanksInAGet", "get Edit3 Text Left",
                  "the server would see 4 words, not 3, and answer nothing; braces keep the blanks of a property "
                  "list: {Text Left}"}),
    [](const auto& info) { return std::string(info.param.label); });

// What the client cannot judge passes: Label9 has no known class, so its misspelt property is
// sent. The window's name is matched exactly, which makes form1 an unknown widget as well, whereas
// classes and properties match in any case. A blank before a number is accepted, unlike the one
// after it in the refused cases: " -$10" is -16, and 0x1F, %101 and &17 are 31, 5 and 15. A suffix
// other than CommaText is refused when a list is set but passes in a get.
INSTANTIATE_TEST_SUITE_P(
    Sent, Check,
    ::testing::Values(
        CheckCase{"Good", "create TButton {Caption=Press me,Left=10,Top=20}", std::nullopt},
        CheckCase{"ClassAndPropertyInAnyCase", "create tbutton {caption=Go,LEFT=1}", std::nullopt},
        CheckCase{"EveryIntegerSpelling", "set Button1 {Left= -$10,Top=0x1F,Width=%101,Height=&17,Cursor=+5}",
                  std::nullopt},
        CheckCase{"RangeEnds", "set Button1 {Cursor=-32768,Left=-2147483648,Top=2147483647}", std::nullopt},
        CheckCase{"QuotedValue", "set Button1 Caption=\"Red, green\"", std::nullopt},
        CheckCase{"Boolean", "set Agree Checked=1", std::nullopt},
        CheckCase{"ListAsCommaText", "set listbox2 Items.CommaText=\"a,b\"", std::nullopt},
        CheckCase{"ReadsAnySuffix", "get listbox2 Items.Text,Items.CommaText", std::nullopt},
        CheckCase{"EnumerationIsLeftToTheServer", "set Button1 Align=alClient", std::nullopt},
        CheckCase{"OwnNameAgain", "set Button1 Name=Button1", std::nullopt},
        CheckCase{"UnknownWidget", "set Label9 Captoin=x", std::nullopt},
        CheckCase{"FormIsExact", "set form1 Captoin=x", std::nullopt},
        CheckCase{"FewerWords", "set Button1", std::nullopt},
        CheckCase{"QuotesKeepBlanks", "set Edit3 Text=\"a b c\"", std::nullopt},
        CheckCase{"OtherCommand", "destroy Button1 {}", std::nullopt},
        CheckCase{"OtherCommandOfMoreWords", "quit now please thanks", std::nullopt},
        CheckCase{"Quit", "quit", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(KnownWidgets, FollowRepliesRenamesAndDestroys) {
  KnownWidgets widgets = Session();
  // Names come in order of creation and in the spelling the session learnt, without the window
  // itself.
  EXPECT_EQ(widgets.Names(), (std::vector<std::string>{"Button1", "listbox2", "Agree"}));
  EXPECT_EQ(widgets.ClassOf("Form1")->name, "TForm1");
  EXPECT_EQ(widgets.ClassOf("listbox2")->name, "TListBox");
  EXPECT_EQ(widgets.ClassOf("CheckBox3"), nullptr);

  // A set that holds a Name renames the widget once the server has answered OK. Button1 keeps its
  // place in the list as Ok, and its class stays with it.
  widgets.Learn("set Button1 {Caption=x,Name=Ok}", std::string("OK"));
  widgets.Learn("destroy listbox2 {}", std::string("Widget destroyed"));
  // A reply to a create is not taken as a name when it is an error text; otherwise a widget called
  // "Unregistered component" would appear in the list.
  widgets.Learn("create TPanel x", std::string("Unregistered component"));
  widgets.Learn("create TLabel {Left=1}", std::nullopt);  // no reply: nothing known
  // The reply decides, not the instruction: this destroy failed, so Agree stays known, while
  // listbox2 above went with "Widget destroyed".
  widgets.Learn("destroy Agree {}", std::string("Error: Widget name not found"));
  EXPECT_EQ(widgets.Names(), (std::vector<std::string>{"Ok", "Agree"}));
  EXPECT_EQ(widgets.ClassOf("Ok")->name, "TButton");
}

TEST(PrepareLine, TheMarkSendsALineUnchecked) {
  const KnownWidgets widgets = Session();
  // The second argument turns checking on. A refused line still comes back with its instruction,
  // beside the reason.
  const PreparedLine refused = PrepareLine("set Button1 Captoin=x", true, widgets);
  EXPECT_EQ(refused.instruction, "set Button1 Captoin=x");
  EXPECT_TRUE(refused.refusal);
  // With checking on, a leading "!" is taken off and the same misspelt line passes without a
  // refusal.
  const PreparedLine marked = PrepareLine("!set Button1 Captoin=x", true, widgets);
  EXPECT_EQ(marked.instruction, "set Button1 Captoin=x");
  EXPECT_FALSE(marked.refusal);
  // With checking off the "!" has no meaning and stays in the text that is sent.
  const PreparedLine unchecked = PrepareLine("!set Button1 Captoin=x", false, widgets);
  EXPECT_EQ(unchecked.instruction, "!set Button1 Captoin=x");
  EXPECT_FALSE(unchecked.refusal);
}

TEST(NearestNames, LikenessAsThePythonClientMeasuresIt) {
  // The measure is twice the number of matched characters over the sum of both lengths. Matching
  // takes the longest common block first, then looks to its left and right: "Capt", then "o" and
  // "n", make 6 matches, so 2 * 6 / (7 + 7).
  EXPECT_DOUBLE_EQ(Likeness("Captoin", "Caption"), 12.0 / 14);
  EXPECT_DOUBLE_EQ(Likeness("tbuton", "TButton"), 12.0 / 13);
  // Only the block "bcd" counts. The "a" stands before it in one word and after it in the other,
  // so it cannot match as well.
  EXPECT_DOUBLE_EQ(Likeness("abcd", "bcda"), 6.0 / 8);
  EXPECT_DOUBLE_EQ(Likeness("ClientWidth", "Width"), 10.0 / 16);
  // Case is ignored: the one match is the "t" of Left with the "T" of Top.
  EXPECT_DOUBLE_EQ(Likeness("Left", "Top"), 2.0 / 7);
  // Two empty names have no characters to divide by, so the result is set to 1, as for equal
  // names.
  EXPECT_DOUBLE_EQ(Likeness("", ""), 1.0);
  EXPECT_EQ(DidYouMean("xyz", {"Left", "Top"}), "");
  // Left and Lift each score 2 * 3 / 7, about 0.86, while Top scores 2 / 6 and is left out.
  EXPECT_EQ(DidYouMean("Lft", {"Left", "Lift", "Top"}), "; did you mean 'Left' or 'Lift'?");
}

TEST(Catalogue, BuiltInHoldsEveryClassAndTheWindow) {
  const Catalogue& catalogue = Catalogue::BuiltIn();
  for (const std::string& name : required::kWidgetClasses) {
    const ClassInfo* info = catalogue.Find(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(info->creatable) << name;
  }
  // The property counts here and for Form1 pin the content of the built-in catalogue: a property
  // added or removed there has to be counted here too.
  EXPECT_EQ(catalogue.Find("tbutton")->properties.size(), 62u);
  EXPECT_EQ(catalogue.AddressedAs("Form1")->name, "TForm1");
  EXPECT_EQ(catalogue.AddressedAs("Form1")->properties.size(), 100u);
  EXPECT_EQ(catalogue.Find("TMemo")->Find("lines")->access, Access::kList);
  // Bounds belong to the single property: SmallChange reaches 65535, while the Cursor of a TButton
  // ends at 32767.
  EXPECT_EQ(catalogue.Find("TScrollBar")->Find("SmallChange")->max, 65535);
  EXPECT_EQ(catalogue.Find("TButton")->Find("Enabled")->access, Access::kBoolean);
  // Find takes whole names: a widget's name that merely begins with a class name finds no class.
  EXPECT_EQ(catalogue.Find("TButton1"), nullptr);
}

}  // namespace
}  // namespace tobrel::cli
