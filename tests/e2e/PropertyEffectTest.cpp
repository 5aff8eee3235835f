// Properties that act on input, met the way a user meets them: real keys,
// typing and clicks (xdotool) on a running server, what the client receives
// and what it reads back afterwards. Each case is a script of steps on a
// fresh server (PropertyScript.h).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PropertyScript.h"

namespace e2e {
namespace {

using namespace steps;

// An empty subclass gives these cases a suite of their own: GoogleTest ties parameter sets to a
// fixture class, so the tables below run only the TEST_P of this class, while RunScript comes from
// the shared base.
class PropertyEffect : public PropertyScript {};

// One body serves all three tables and runs once for each ScriptCase. What a test does is decided
// by the steps of its case, so new behaviour is covered by adding an entry to a table, not another
// TEST_P.
TEST_P(PropertyEffect, AsTheUserMeetsIt) { RunScript(); }

// Return and Escape that the focused control leaves to the window press the
// default and the cancel button, whose click reaches the client once.
std::vector<ScriptCase> DialogKeys() {
  // The click at the start of each script gives the edit or memo the focus, and its own event is
  // expected before any key is sent, so that a later Expect sees only what the keys caused.
  // Expect("") states that nothing arrives. With two default buttons, Return presses Button3, then
  // Button2 once Button3 is hidden, then nothing once Button2 is disabled. With WantReturns=0 the
  // memo keeps the focus after Button2 is pressed, so b joins a, and ctrl+Return still breaks the
  // line: ab,c. A reply item that contains a comma comes back in quotes.
  return {
    {"Return in an edit presses the default button",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=50}", "Button2\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("Return"), Expect("click Button2"), Key("Escape"), Expect("")}},
    {"Escape presses the cancel button",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=Cancel,Cancel=1,Left=10,Top=50}", "Button2\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("Escape"), Expect("click Button2"), Key("Return"), Expect("")}},
    {"Return presses the focused button rather than the default one",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=Other,Left=10,Top=50}", "Button2\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=100,Top=50}", "Button3\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("Tab Return"), Expect("click Button2")}},
    {"of two default buttons the one set last is pressed",
     {Say("create TEdit {Left=10,Top=10,Width=100}", "Edit1\r\n"),
      Say("create TButton {Caption=One,Default=1,Left=10,Top=50}", "Button2\r\n"),
      Say("create TButton {Caption=Two,Default=1,Left=100,Top=50}", "Button3\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("Return"), Expect("click Button3"), Say("set Button3 Visible=0", "OK\r\n"),
      Key("Return"), Expect("click Button2"), Say("set Button2 Enabled=0", "OK\r\n"), Key("Return"), Expect("")}},
    {"a memo keeps Return while WantReturns is 1",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=}", "Memo1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=100}", "Button2\r\n"), Click(20, 20),
      Expect("click Memo1 "), Type("a"), Key("Return"), Type("b"), Expect(""),
      Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=a,b\"\r\n")}},
    {"a memo with WantReturns 0 leaves Return to the default button",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=,WantReturns=0}", "Memo1\r\n"),
      Say("create TButton {Caption=OK,Default=1,Left=10,Top=100}", "Button2\r\n"), Click(20, 20),
      Expect("click Memo1 "), Type("a"), Key("Return"), Expect("click Button2"), Type("b"),
      Key("ctrl+Return"), Type("c"), Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=ab,c\"\r\n")}},
  };
}
// ValuesIn copies the cases, so the vector returned here may be a temporary. CaseName turns each
// case into the last part of its test name, and GoogleTest requires these names to be unique
// within one instantiation.
INSTANTIATE_TEST_SUITE_P(DialogKeys, PropertyEffect, ::testing::ValuesIn(DialogKeys()), CaseName);

// What the user may type: limits and refusals, while text written by the
// client is never cut.
std::vector<ScriptCase> Typing() {
  // MaxLength=5 traced: ab plus the pasted 123456789 gives ab123 and z is refused; two BackSpaces
  // leave ab1, the line break counts as one, y is the fifth and z is refused, hence ab1,y. The
  // three pasted characters of the next memo take 2, 3 and 4 bytes in UTF-8, yet fill MaxLength=3
  // exactly. With WordWrap, Down and Home reach the start of the second visible row, so X lands
  // before the b's; without it there is one row and Y lands at the very start. Breaking a row adds
  // no line to Lines.
  return {
    {"an edit with MaxLength 3 takes three characters",
     {Say("create TEdit {Left=10,Top=10,Width=100,Text=,MaxLength=3}", "Edit1\r\n"), Click(20, 20),
      Expect("click Edit1"), Type("abcdef"), Eventually("get Edit1 Text", "Text=abc\r\n")}},
    {"a memo with MaxLength 5 takes five characters typed or pasted",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=,MaxLength=5}", "Memo1\r\n"),
      Say("create TEdit {Left=10,Top=100,Width=100,Text=123456789}", "Edit2\r\n"), Click(20, 110),
      Expect("click Edit2"), Key("ctrl+a ctrl+c"), Click(20, 20), Expect("click Memo1 "), Type("ab"),
      Key("ctrl+v"), Type("z"), Eventually("get Memo1 Lines.CommaText", "Lines.CommaText=ab123\r\n"),
      Key("BackSpace BackSpace Return"), Type("yz"),
      Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=ab1,y\"\r\n"),
      Say("set Memo1 Lines.CommaText=0123456789", "OK\r\n"),
      Say("get Memo1 Lines.CommaText", "Lines.CommaText=0123456789\r\n")}},
    {"a memo counts characters not bytes",
     {Say("create TMemo {Left=10,Top=10,Height=60,Lines.CommaText=,MaxLength=3}", "Memo1\r\n"),
      Say("create TEdit {Left=10,Top=100,Width=100,Text=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80xyz}", "Edit2\r\n"),
      Click(20, 110), Expect("click Edit2"), Key("ctrl+a ctrl+c"), Click(20, 20), Expect("click Memo1 "),
      Key("ctrl+v"), Type("w"),
      Eventually("get Memo1 Lines.CommaText", "Lines.CommaText=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n")}},
    {"NumbersOnly refuses all but digits",
     {Say("create TEdit {Left=10,Top=10,Width=100,Text=,NumbersOnly=1}", "Edit1\r\n"), Click(20, 20),
      Expect("click Edit1"), Type("a1b2-3"), Eventually("get Edit1 Text", "Text=123\r\n")}},
    {"ReadOnly refuses typing until it is 0 again",
     {Say("create TEdit {Left=10,Top=10,Width=100,Text=keep,ReadOnly=1}", "Edit1\r\n"),
      Say("create TMemo {Left=10,Top=50,Height=60,Lines.CommaText=keep,ReadOnly=1}", "Memo2\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("End"), Type("xy"), Eventually("get Edit1 Text", "Text=keep\r\n"),
      Click(20, 60), Expect("click Memo2 "), Key("ctrl+End"), Type("xy"),
      Eventually("get Memo2 Lines.CommaText", "Lines.CommaText=keep\r\n"), Say("set Memo2 ReadOnly=0", "OK\r\n"),
      Key("ctrl+End"), Type("z"), Eventually("get Memo2 Lines.CommaText", "Lines.CommaText=keepz\r\n")}},
    {"WordWrap breaks a long line where the cursor keys see it",
     {Say("create TMemo {Left=10,Top=10,Width=100,Height=100,Lines.CommaText=}", "Memo1\r\n"), Click(20, 20),
      Expect("click Memo1 "), Type("aaaaaaaaaa bbbbbbbbbb"), Key("ctrl+Home Down Home"), Type("X"),
      Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=\"\"aaaaaaaaaa Xbbbbbbbbbb\"\"\"\r\n"),
      Say("set Memo1 WordWrap=0", "OK\r\n"), Key("ctrl+Home Down Home"), Type("Y"),
      Eventually("get Memo1 Lines.CommaText", "\"Lines.CommaText=\"\"Yaaaaaaaaaa Xbbbbbbbbbb\"\"\"\r\n")}},
  };
}
// The prefix must differ from those of the other instantiations of this fixture; it also lets a
// test filter pick this group alone.
INSTANTIATE_TEST_SUITE_P(Typing, PropertyEffect, ::testing::ValuesIn(Typing()), CaseName);

// Which control the user reaches with Tab and the mouse, and what it shows then.
std::vector<ScriptCase> Focus() {
  // TabOrder counts from 0: setting Edit2 to 2 moves Edit3 up to 1, so Tab from Edit1 reaches
  // Edit3 (x), then Edit2 (y), skips Edit4 and wraps to Edit1 (z). With AutoSelect, typing
  // replaces the selected abc; with AutoSelect=0 it is added at the end, giving abcy and abcw.
  // That script waits on ComboBox5 because it is typed into last: once abcw is there, the other
  // controls can be read without waiting. Clicking the same point again after Enabled=1 or
  // Visible=1 shows that the property, not the position, made the difference.
  return {
    {"Tab follows TabOrder and passes over TabStop 0",
     {Say("create TEdit {Left=10,Top=10,Width=60,Text=}", "Edit1\r\n"),
      Say("create TEdit {Left=80,Top=10,Width=60,Text=}", "Edit2\r\n"),
      Say("create TEdit {Left=150,Top=10,Width=60,Text=}", "Edit3\r\n"),
      Say("create TEdit {Left=220,Top=10,Width=60,Text=}", "Edit4\r\n"), Say("set Edit2 TabOrder=2", "OK\r\n"),
      Say("set Edit4 TabStop=0", "OK\r\n"), Click(20, 20), Expect("click Edit1"), Key("Tab"), Type("x"),
      Key("Tab"), Type("y"), Key("Tab"), Type("z"), Eventually("get Edit3 Text", "Text=x\r\n"),
      Say("get Edit2 Text", "Text=y\r\n"), Say("get Edit4 Text", "Text=\r\n"),
      Say("get Edit1 Text", "Text=z\r\n")}},
    {"AutoSelect selects the text that Tab reaches",
     {Say("create TEdit {Left=10,Top=10,Width=60,Text=}", "Edit1\r\n"),
      Say("create TEdit {Left=80,Top=10,Width=60,Text=abc}", "Edit2\r\n"),
      Say("create TEdit {Left=150,Top=10,Width=60,Text=abc,AutoSelect=0}", "Edit3\r\n"),
      Say("create TComboBox {Left=10,Top=50,Width=80,Text=abc}", "ComboBox4\r\n"),
      Say("create TComboBox {Left=100,Top=50,Width=80,Text=abc,AutoSelect=0}", "ComboBox5\r\n"), Click(20, 20),
      Expect("click Edit1"), Key("Tab"), Type("x"), Key("Tab"), Type("y"), Key("Tab"), Type("z"), Key("Tab"),
      Type("w"), Eventually("get ComboBox5 Text", "Text=abcw\r\n"), Say("get Edit2 Text", "Text=x\r\n"),
      Say("get Edit3 Text", "Text=abcy\r\n"), Say("get ComboBox4 Text", "Text=z\r\n")}},
    {"a disabled control takes neither clicks nor typing",
     {Say("create TButton {Left=10,Top=10,Enabled=0}", "Button1\r\n"),
      Say("create TEdit {Left=10,Top=50,Width=100,Text=a,Enabled=0}", "Edit2\r\n"), Click(20, 20), Expect(""),
      Click(20, 60), Expect(""), Type("x"), Eventually("get Edit2 Text", "Text=a\r\n"),
      Say("set Button1 Enabled=1", "OK\r\n"), Click(20, 20), Expect("click Button1")}},
    {"a hidden control lets the click through to the window",
     {Say("create TButton {Left=10,Top=10,Visible=0}", "Button1\r\n"), Click(20, 20), Expect("click Form1"),
      Say("set Button1 Visible=1", "OK\r\n"), Click(20, 20), Expect("click Button1")}},
  };
}
// A table takes part only through a line like this one: the cases of a function that no
// instantiation names are never run.
INSTANTIATE_TEST_SUITE_P(Focus, PropertyEffect, ::testing::ValuesIn(Focus()), CaseName);

}  // namespace
}  // namespace e2e
