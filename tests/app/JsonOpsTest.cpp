// The JSON operations in-process, on the interpreter core the text
// instructions use: typed values, failures with their codes, a failed
// create that leaves no widget, a failed set that names what it applied.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/JsonOps.h"
#include "protocol/PropertyAccess.h"
#include "protocol/wire/Json.h"
#include "support/InterpreterSession.h"

namespace {

using wire::TJsonValue;

// Fixture that hands one request line at a time to the JSON operations, with no socket between.
// ops_ is built on the interpreter_ that the base class's Run feeds with text instructions, so a
// widget made through one protocol is there for the other. Tests check the reply text first and
// then, where it matters, the control or its Qt widget. Default names end in a number that counts
// on over classes and over widgets named by the request: Edit1 is followed by Button2, and Box by
// Button2 too.
class JsonOpsTest : public InterpreterSession {
 protected:
  // The base goes first because it provides the interpreter that ops_ is built on.
  void SetUp() override {
    InterpreterSession::SetUp();
    ops_ = std::make_unique<TJsonOps>(*interpreter_);
  }
  // The reverse of SetUp: ops_ goes while the objects of the base class that it was built on are
  // still there.
  void TearDown() override {
    ops_.reset();
    InterpreterSession::TearDown();
  }

  // "ok <object>" or "error <object>" for one request line.
  std::string Do(std::string_view line) {
    // Exceptions are turned into a reply here, as Run returns only the object of a success. The
    // prefix tells the two apart, so an expected string pins the outcome as well as the JSON.
    // Neither form holds the request's id: a request with "id":1 gets the same text as one
    // without.
    TJsonValue request;
    wire::TJsonParseError error;
    // A typo in a test's own JSON gets a text that is neither "ok" nor "error", so it cannot pass
    // for a reply of the operations.
    if (!wire::ParseJson(line, request, error)) return "bad test request: " + error.Message;
    try {
      return "ok " + wire::WriteJson(ops_->Run(request));
    } catch (const std::exception& failure) {
      // Catches by std::exception, so ErrorReply has to tell the failures apart itself to find the
      // code, the message and, where there is one, the property.
      return "error " + wire::WriteJson(ErrorReply(failure));
    }
  }
  // The names in the order of the control list, with a space after each one, the last included:
  // expected strings end in a space, and no widgets give an empty string.
  std::string Names() {
    std::string names;
    for (const TControl* widget : controls_->Items()) names += widget->Name() + " ";
    return names;
  }

  std::unique_ptr<TJsonOps> ops_;
};

// Runs one window through create, get, set, list, destroy and reset, switching between the
// protocols on the way. The steps build on each other: the numbers in the names and the count that
// reset replies depend on what was made and destroyed before.
TEST_F(JsonOpsTest, TextsHoldAnyCharacterAndBothProtocolsSeeTheSameWidgets) {
  // A raw string, so the backslashes reach the JSON parser as escapes. The characters = , { } have
  // a meaning in text instructions and must be plain text here; the last two escapes are a
  // surrogate pair for one character, U+1F600.
  const std::string text = R"(a=b, {c} \"d\" \\ \n\tgr\u00fc\u00df \u20ac \ud83d\ude00)";
  EXPECT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"Text":")" + text + R"(","Left":10}})"),
            R"(ok {"name":"Edit1"})");
  // The writer does not repeat the escapes it was sent: quote, backslash, line feed and tab come
  // back escaped, while the other characters come back as UTF-8 bytes, the surrogate pair as the
  // four bytes F0 9F 98 80.
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["Text","Left","Visible"]})"),
            "ok {\"Text\":\"a=b, {c} \\\"d\\\" \\\\ \\n\\tgr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80\",\"Left\":10,"
            "\"Visible\":true}");
  // The text protocol reads the same widget.
  EXPECT_EQ(Run("get Edit1 Left"), "Left=10\r\n");
  EXPECT_EQ(Run("create TButton Caption=Go"), "Button2\r\n");
  EXPECT_EQ(Do(R"({"op":"list"})"),
            R"(ok {"widgets":[{"name":"Edit1","class":"TEdit"},{"name":"Button2","class":"TButton"}]})");
  // Lists as arrays of strings; the window by its name.
  EXPECT_EQ(Do(R"({"op":"create","class":"TListBox","props":{"Items":["one","two, three","=\""]}})"),
            R"(ok {"name":"ListBox3"})");
  // A property asked for twice is one member of the reply, since the reply is an object with the
  // property names as keys.
  EXPECT_EQ(Do(R"({"op":"get","name":"ListBox3","props":["Items","Items"]})"),
            R"(ok {"Items":["one","two, three","=\""]})");
  // The text reply quotes twice. The item =" becomes "=""" in the comma text; then the whole
  // name=value pair is quoted, which doubles those quotes and adds one at the end, so seven quotes
  // follow the last equals sign.
  EXPECT_EQ(Run("get ListBox3 Items.CommaText"), "\"Items.CommaText=one,\"\"two, three\"\",\"\"=\"\"\"\"\"\"\"\r\n");
  EXPECT_EQ(Do(R"({"op":"set","name":"Form1","props":{"Caption":"{a=b}"}})"), "ok {}");
  EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["Caption"]})"), R"(ok {"Caption":"{a=b}"})");
  // A Name in the props is the name replied.
  EXPECT_EQ(Do(R"({"op":"create","class":"TLabel","props":{"Name":"Title","Caption":"x"}})"), R"(ok {"name":"Title"})");
  EXPECT_NE(Widget("Title")->Parent(), nullptr) << "the finishing step placed it on the window";
  EXPECT_EQ(Do(R"({"op":"destroy","name":"Edit1"})"), "ok {}");
  EXPECT_EQ(Names(), "Button2 ListBox3 Title ");
  // Three are left to count: Button2, ListBox3 and Title. Edit1 was destroyed a step earlier, and
  // the window is not among them.
  EXPECT_EQ(Do(R"({"op":"reset"})"), R"(ok {"destroyed":3})");
  EXPECT_EQ(Do(R"({"op":"list"})"), R"(ok {"widgets":[]})");
}

// One request that must fail, with its whole reply as Do gives it, the "error " prefix included.
struct FailureCase {
  const char* title;
  std::string request;
  std::string reply;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. It makes a failing case show its title; without it the struct would be printed as
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.title; }

// Adds the parameter to the fixture above, so that every case starts from a fresh SetUp and can
// use Do and Names.
class JsonOpsFailureTest : public JsonOpsTest, public ::testing::WithParamInterface<FailureCase> {};

// Each runs on a window with Button1 (Left 5) and Edit2; none changes them.
TEST_P(JsonOpsFailureTest, RepliesItsCodeAndChangesNothing) {
  const FailureCase& c = GetParam();
  // ASSERT, because the cases address these two widgets by name: if one were missing or named
  // otherwise, the reply compared below would be about something else.
  ASSERT_EQ(Do(R"({"op":"create","class":"TButton","props":{"Left":5}})"), R"(ok {"name":"Button1"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit"})"), R"(ok {"name":"Edit2"})");
  EXPECT_EQ(Do(c.request), c.reply);
  // Catches a widget left over from a failed create as well as a rename that went through.
  EXPECT_EQ(Names(), "Button1 Edit2 ");
  // Top is read because several cases send a good Top of 7 ahead of a bad member: it must still be
  // 0. Caption is the widget's name, as nothing has set it.
  EXPECT_EQ(Do(R"({"op":"get","name":"Button1","props":["Left","Top","Caption"]})"),
            R"(ok {"Left":5,"Top":0,"Caption":"Button1"})");
}

// The replies show two stages of failure. Types, ranges, font members and parent names are checked
// for the whole request before the first write, so Top 7 beside a bad Left is not written and the
// reply has no "applied". A refused Name, such as 1x, fails later, when the create has begun, and
// the new widget is removed again. Limits are tried just past the edge: 2147483648 is one more
// than the largest Left, 1001 one more than the largest font size.
INSTANTIATE_TEST_SUITE_P(
    Codes, JsonOpsFailureTest,
    ::testing::Values(
        FailureCase{"no op", R"({"id":1})", R"(error {"code":"MissingField","message":"Missing field: op"})"},
        FailureCase{"op of another type", R"({"op":1})",
                    R"(error {"code":"WrongType","message":"Field op must be a string, not an integer"})"},
        FailureCase{"unknown op", R"({"op":"crate"})",
                    R"(error {"code":"UnknownOp","message":"Unknown op: crate; did you mean 'create'?"})"},
        FailureCase{"unknown class", R"({"op":"create","class":"TButon"})",
                    R"(error {"code":"UnknownClass","message":"There is no widget class 'TButon'; did you mean 'TButton'?"})"},
        FailureCase{"a class that makes no widget", R"({"op":"create","class":"TComponent"})",
                    R"(error {"code":"UnknownClass","message":"'TComponent' is no control, so the server creates none"})"},
        FailureCase{"the window's class", R"({"op":"create","class":"tform1"})",
                    R"(error {"code":"UnknownClass","message":"'TForm1' is the class of the window itself, which is there once, as Form1"})"},
        FailureCase{"unknown property", R"({"op":"set","name":"Button1","props":{"Captoin":"x"}})",
                    R"(error {"code":"UnknownProperty","message":"TButton has no property 'Captoin'; did you mean 'Caption'?","prop":"Captoin"})"},
        FailureCase{"a dotted name is no property", R"({"op":"get","name":"Button1","props":["Font.Size"]})",
                    R"(error {"code":"UnknownProperty","message":"TButton has no property 'Font.Size'; did you mean 'OnResize'?","prop":"Font.Size"})"},
        FailureCase{"unknown widget", R"({"op":"set","name":"Button9","props":{}})",
                    R"(error {"code":"UnknownWidget","message":"No widget named 'Button9'"})"},
        FailureCase{"the window is not destroyed", R"({"op":"destroy","name":"Form1"})",
                    R"(error {"code":"UnknownWidget","message":"No widget named 'Form1'"})"},
        FailureCase{"integer past the storage range", R"({"op":"set","name":"Button1","props":{"Left":2147483648}})",
                    R"(error {"code":"OutOfRange","message":"Left takes an integer from -2147483648 to 2147483647","prop":"Left"})"},
        FailureCase{"a byte-sized integer", R"({"op":"set","name":"Edit2","props":{"Cursor":40000}})",
                    R"(error {"code":"OutOfRange","message":"Cursor takes an integer from -32768 to 32767","prop":"Cursor"})"},
        FailureCase{"a number with a fraction", R"({"op":"set","name":"Button1","props":{"Left":1.5}})",
                    R"(error {"code":"WrongType","message":"Left takes an integer, not a number with a fraction","prop":"Left"})"},
        FailureCase{"an integer as a string", R"({"op":"set","name":"Button1","props":{"Left":"10"}})",
                    R"(error {"code":"WrongType","message":"Left takes an integer, not a string","prop":"Left"})"},
        FailureCase{"a boolean as a number", R"({"op":"set","name":"Button1","props":{"Visible":1}})",
                    R"(error {"code":"WrongType","message":"Visible takes true or false, not an integer","prop":"Visible"})"},
        FailureCase{"a list holding a number", R"({"op":"set","name":"Edit2","props":{"Text":["a"]}})",
                    R"(error {"code":"WrongType","message":"Text takes a string, not an array","prop":"Text"})"},
        FailureCase{"a kind not reached yet", R"({"op":"get","name":"Button1","props":["Constraints"]})",
                    R"(error {"code":"WrongType","message":"Constraints is of type TSizeConstraints, which JSON requests do not reach yet","prop":"Constraints"})"},
        FailureCase{"a font that is no object", R"({"op":"set","name":"Button1","props":{"Font":"Sans 12"}})",
                    R"(error {"code":"WrongType","message":"Font takes an object of name, size, bold, italic, underline and color, not a string","prop":"Font"})"},
        FailureCase{"a font member there is none of", R"({"op":"set","name":"Button1","props":{"Font":{"bld":true}}})",
                    R"(error {"code":"UnknownProperty","message":"Font has no member 'bld'; did you mean 'bold'?","prop":"Font"})"},
        FailureCase{"a font member of another type", R"({"op":"set","name":"Button1","props":{"Font":{"size":"12"}}})",
                    R"(error {"code":"WrongType","message":"Font's size takes an integer, not a string","prop":"Font"})"},
        FailureCase{"a font's flag as a number", R"({"op":"set","name":"Button1","props":{"Font":{"name":"Sans","italic":1}}})",
                    R"(error {"code":"WrongType","message":"Font's italic takes true or false, not an integer","prop":"Font"})"},
        FailureCase{"a font size past the largest", R"({"op":"set","name":"Button1","props":{"Font":{"size":1001}}})",
                    R"(error {"code":"OutOfRange","message":"Font's size takes an integer from 0 to 1000","prop":"Font"})"},
        FailureCase{"a negative font size", R"({"op":"create","class":"TLabel","props":{"Font":{"size":-1}}})",
                    R"(error {"code":"OutOfRange","message":"Font's size takes an integer from 0 to 1000","prop":"Font"})"},
        FailureCase{"a font colour past a TColor", R"({"op":"set","name":"Edit2","props":{"Font":{"color":4294967296}}})",
                    R"(error {"code":"OutOfRange","message":"Font's color takes an integer from -2147483648 to 2147483647","prop":"Font"})"},
        FailureCase{"a font is checked before anything is written",
                    R"({"op":"set","name":"Button1","props":{"Top":7,"Font":{"size":8,"bold":null}}})",
                    R"(error {"code":"WrongType","message":"Font's bold takes true or false, not null","prop":"Font"})"},
        FailureCase{"a parent there is none of", R"({"op":"set","name":"Button1","props":{"Top":7,"Parent":"Box"}})",
                    R"(error {"code":"UnknownWidget","message":"No widget named 'Box'","prop":"Parent"})"},
        FailureCase{"a parent that holds no controls", R"({"op":"create","class":"TButton","props":{"Parent":"Edit2"}})",
                    R"(error {"code":"NotAContainer","message":"\"Edit2\" cannot hold controls: only a group box or the main window can","prop":"Parent"})"},
        FailureCase{"a parent by number", R"({"op":"set","name":"Edit2","props":{"Parent":1}})",
                    R"(error {"code":"WrongType","message":"Parent takes the name of a group box or of the window, not an integer","prop":"Parent"})"},
        FailureCase{"the window has no parent", R"({"op":"get","name":"Form1","props":["Parent"]})",
                    R"(error {"code":"UnknownProperty","message":"TForm1 has no property 'Parent'; did you mean 'ParentFont' or 'PopupParent'?","prop":"Parent"})"},
        FailureCase{"a widget's parent is offered", R"({"op":"get","name":"Button1","props":["Parnet"]})",
                    R"(error {"code":"UnknownProperty","message":"TButton has no property 'Parnet'; did you mean 'Parent'?","prop":"Parnet"})"},
        FailureCase{"types are checked before anything is written",
                    R"({"op":"set","name":"Button1","props":{"Top":7,"Left":"x"}})",
                    R"(error {"code":"WrongType","message":"Left takes an integer, not a string","prop":"Left"})"},
        FailureCase{"a failed create makes no widget: a type",
                    R"({"op":"create","class":"TButton","props":{"Left":1,"Top":true}})",
                    R"(error {"code":"WrongType","message":"Top takes an integer, not a boolean","prop":"Top"})"},
        FailureCase{"a failed create makes no widget: a refused name",
                    R"({"op":"create","class":"TButton","props":{"Left":1,"Name":"1x"}})",
                    R"(error {"code":"InvalidName","message":"\"1x\" is not a valid component name","prop":"Name"})"},
        FailureCase{"a failed create makes no widget: a name in use",
                    R"({"op":"create","class":"TButton","props":{"Name":"Edit2"}})",
                    R"(error {"code":"DuplicateName","message":"Duplicate name: A component named \"Edit2\" already exists","prop":"Name"})"}));

// Enumerations by their type's value names, acting on the widget.
TEST_F(JsonOpsTest, EnumerationsGoByValueName) {
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"EchoMode":"emPassword","Text":"secret"}})"),
            R"(ok {"name":"Edit1"})");
  // The control's Qt widget may be the line edit itself or hold it as a child, so both are tried.
  // The test needs the real one to see that the property reached Qt and was not merely stored.
  QWidget* widget = Widget("Edit1")->Widget();
  auto* edit = qobject_cast<QLineEdit*>(widget) ? qobject_cast<QLineEdit*>(widget) : widget->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "the edit shows no password";
  // The password mode changes what is drawn, not what is read: a get still replies with the text
  // itself.
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["EchoMode","Text"]})"),
            R"(ok {"EchoMode":"emPassword","Text":"secret"})");
  // A value name that does not exist is UnknownValue with a suggestion, while a value of another
  // JSON type, as in the next request, is WrongType. Ordinals are not taken in place of names.
  EXPECT_EQ(Do(R"({"op":"set","name":"Edit1","props":{"EchoMode":"emPasswrd"}})"),
            R"(error {"code":"UnknownValue","message":"TEchoMode has no value 'emPasswrd'; did you mean 'emPassword'?","prop":"EchoMode"})");
  EXPECT_EQ(Do(R"({"op":"set","name":"Edit1","props":{"EchoMode":2}})"),
            R"(error {"code":"WrongType","message":"EchoMode takes one of its type's value names, not an integer","prop":"EchoMode"})");
  // Sent after two refused writes, so it also shows that they left the property usable; the Qt
  // edit follows back to its normal mode.
  EXPECT_EQ(Do(R"({"op":"set","name":"Edit1","props":{"EchoMode":"emNormal"}})"), "ok {}");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
}

// Characters as strings of one character, a Latin-1 byte.
TEST_F(JsonOpsTest, CharactersAreStringsOfOneCharacter) {
  // U+00B7 fits the one byte a character property holds. In the reply it is UTF-8 again and so two
  // bytes, C2 B7.
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"PasswordChar":"\u00b7"}})"), R"(ok {"name":"Edit1"})");
  // EchoMode was not in the create: setting a password character switches it to emPassword, and
  // setting U+0000 further down switches it back to emNormal.
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["PasswordChar","EchoMode"]})"),
            "ok {\"PasswordChar\":\"\xC2\xB7\",\"EchoMode\":\"emPassword\"}");
  // One character, so the type is right, but U+20AC lies above U+00FF: OutOfRange, not WrongType.
  EXPECT_EQ(Do(R"({"op":"set","name":"Edit1","props":{"PasswordChar":"\u20ac"}})"),
            R"(error {"code":"OutOfRange","message":"PasswordChar takes one character from U+0000 to U+00FF","prop":"PasswordChar"})");
  // The values are spliced in as JSON text: a string of no characters, one of two, and a number.
  for (const char* wrong : {R"("")", R"("**")", "42"}) {
    // The message names the JSON type that came, so the expected wording follows from the first
    // byte: a quote means "a string", the 4 of 42 "an integer". A string of the wrong length is
    // thus reported as "not a string" too.
    EXPECT_EQ(Do(std::string(R"({"op":"set","name":"Edit1","props":{"PasswordChar":)") + wrong + "}}"),
              std::string(R"(error {"code":"WrongType","message":"PasswordChar takes a string of one character, not )") +
                  (wrong[0] == '"' ? "a string" : "an integer") + R"(","prop":"PasswordChar"})")
        << wrong;
  }
  // U+0000 is a string of one character, unlike the empty string refused above, so it must not be
  // taken for the end of the text on the way in or out.
  EXPECT_EQ(Do(R"({"op":"set","name":"Edit1","props":{"PasswordChar":"\u0000"}})"), "ok {}");
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["PasswordChar","EchoMode"]})"),
            R"(ok {"PasswordChar":"\u0000","EchoMode":"emNormal"})");
}

// A font as an object of its members, acting on the widget; a write changes
// the members it names.
TEST_F(JsonOpsTest, FontsAreObjectsThatActOnTheWidget) {
  ASSERT_EQ(Do(R"({"op":"create","class":"TLabel","props":{"Caption":"Big"}})"), R"(ok {"name":"Label1"})");
  // What a font replies before anything has written to it: a name of "default" and size 0 stand
  // for the defaults instead of the actual family and point size.
  EXPECT_EQ(Do(R"({"op":"get","name":"Label1","props":["Font"]})"),
            R"(ok {"Font":{"name":"default","size":0,"bold":false,"italic":false,"underline":false,"color":536870912}})");
  QWidget* label = Widget("Label1")->Widget();
  // Height and point size depend on the fonts of the machine, so they are noted before the first
  // write and compared with later instead of being fixed numbers.
  const int defaultHeight = Widget("Label1")->Height();
  const int defaultPoints = label->font().pointSize();
  EXPECT_EQ(Do(R"({"op":"set","name":"Label1","props":{"Font":{"size":30,"bold":true,"color":255,"name":"Monospace"}}})"),
            "ok {}");
  EXPECT_EQ(label->font().pointSize(), 30);
  EXPECT_TRUE(label->font().bold());
  EXPECT_FALSE(label->font().italic());
  EXPECT_EQ(label->font().families().value(0), "Monospace");
  // The low byte of the colour number is red, so 255 is full red with no green or blue.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "255 is clRed";
  EXPECT_GT(Widget("Label1")->Height(), defaultHeight) << "the auto-sized label follows its font";
  // Names three members only. The get that follows must still find the family, the bold flag and
  // the colour of the write before.
  EXPECT_EQ(Do(R"({"op":"set","name":"Label1","props":{"Font":{"italic":true,"underline":true,"size":0}}})"), "ok {}");
  EXPECT_EQ(Do(R"({"op":"get","name":"Label1","props":["Font"]})"),
            R"(ok {"Font":{"name":"Monospace","size":0,"bold":true,"italic":true,"underline":true,"color":255}})");
  // The reply gives back the 0 that was written, while the Qt font has the point size noted at the
  // start.
  EXPECT_EQ(label->font().pointSize(), defaultPoints) << "size 0 is the default size";
  EXPECT_TRUE(label->font().italic() && label->font().underline() && label->font().bold());
  // A create takes one as well; an empty object changes nothing.
  EXPECT_EQ(Do(R"({"op":"create","class":"TButton","props":{"Font":{"size":14.0},"Caption":"x"}})"),
            R"(ok {"name":"Button2"})");
  EXPECT_EQ(Do(R"({"op":"set","name":"Button2","props":{"Font":{}}})"), "ok {}");
  // The create sent 14.0: a number whose fraction is zero counts as an integer, where the 1.5 of
  // the failure cases is refused. The empty object in between left the size alone.
  EXPECT_EQ(Widget("Button2")->Widget()->font().pointSize(), 14);
}

// A widget's Parent by name: a group box then holds it, and it moves and
// hides with the box; the text protocol does not see the property.
TEST_F(JsonOpsTest, ParentsGoByName) {
  // The box has a size and place of its own, and the button's Left and Top are given relative to
  // it.
  ASSERT_EQ(Do(R"({"op":"create","class":"TGroupBox","props":{"Name":"Box","Left":50,"Top":40,"Width":200,"Height":150}})"),
            R"(ok {"name":"Box"})");
  // Parent stands before Left and Top in the request. Left reads back as 10 below, so it is kept
  // relative to the box and not shifted by the box's own 50.
  ASSERT_EQ(Do(R"({"op":"create","class":"TButton","props":{"Parent":"Box","Left":10,"Top":20}})"),
            R"(ok {"name":"Button2"})");
  // Valid only up to the destroy of Box further down; nothing may use this pointer after that.
  TControl* box = Widget("Box");
  TControl* button = Widget("Button2");
  // Both trees are checked: the parent the control reports and the parent of its Qt widget, which
  // is what makes it move and hide with the box.
  EXPECT_EQ(button->Parent(), box);
  EXPECT_EQ(button->Widget()->parentWidget(), box->Widget());
  EXPECT_EQ(Do(R"({"op":"get","name":"Button2","props":["Parent","Left"]})"), R"(ok {"Parent":"Box","Left":10})");
  EXPECT_EQ(Do(R"({"op":"get","name":"Box","props":["Parent"]})"), R"(ok {"Parent":"Form1"})");
  // Qt's isVisible is true only when every ancestor is shown too, so without this the checks for
  // visible and hidden could not differ.
  form_->Show();
  EXPECT_TRUE(button->Widget()->isVisible());
  // Only the box is written to. The button's own Visible stays as it was, which is why showing the
  // box again needs no write to the button.
  EXPECT_EQ(Do(R"({"op":"set","name":"Box","props":{"Visible":false}})"), "ok {}");
  EXPECT_FALSE(button->Widget()->isVisible()) << "hidden with its box";
  EXPECT_EQ(Do(R"({"op":"set","name":"Box","props":{"Visible":true}})"), "ok {}");
  // Letter case folded, as property names are.
  EXPECT_EQ(Do(R"({"op":"set","name":"Button2","props":{"parent":"Form1"}})"), "ok {}");
  // Back on the window before the box is destroyed, so the button is not among the widgets that
  // lose their parent.
  EXPECT_EQ(button->Widget()->parentWidget(), form_->Widget());
  EXPECT_EQ(Do(R"({"op":"get","name":"Button2","props":["Parent"]})"), R"(ok {"Parent":"Form1"})");
  // The setter refuses a box inside itself.
  EXPECT_EQ(Do(R"({"op":"set","name":"Box","props":{"Left":60,"Parent":"Box"}})"),
            R"(error {"code":"Refused","message":"A control cannot have itself or one of its children as parent",)"
            R"("prop":"Parent","applied":["Left"]})");
  // A destroyed box leaves what it held without a parent.
  EXPECT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"Name":"Inside","Parent":"Box"}})"), R"(ok {"name":"Inside"})");
  EXPECT_EQ(Do(R"({"op":"destroy","name":"Box"})"), "ok {}");
  // The edit outlives the box that held it and can still be addressed by name; a missing parent is
  // null, not an empty string.
  EXPECT_EQ(Do(R"({"op":"get","name":"Inside","props":["Parent"]})"), R"(ok {"Parent":null})");
  // Compared with the reply for a name that surely does not exist, so the test does not depend on
  // how the text protocol words it.
  EXPECT_EQ(Run("get Inside Parent"), Run("get Inside Parentt")) << "the text protocol knows no Parent";
}

// The counterpart of the failure cases: here the values pass the check made before writing, and
// the setter of one refuses. A set is not rolled back, so the reply has to say how far it got.
TEST_F(JsonOpsTest, AFailedSetNamesThePropertyAndWhatItAppliedBefore) {
  ASSERT_EQ(Do(R"({"op":"create","class":"TButton"})"), R"(ok {"name":"Button1"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit"})"), R"(ok {"name":"Edit2"})");
  // Properties are written in the order of the request: Left and Caption go through, Name fails as
  // Edit2 exists, and Top is never reached, so it stays 0 in the get below.
  EXPECT_EQ(Do(R"({"op":"set","name":"Button1","props":{"Left":5,"Caption":"c","Name":"Edit2","Top":9}})"),
            R"(error {"code":"DuplicateName","message":"Duplicate name: A component named \"Edit2\" already exists",)"
            R"("prop":"Name","applied":["Left","Caption"]})");
  EXPECT_EQ(Do(R"({"op":"get","name":"Button1","props":["Left","Caption","Top"]})"),
            R"(ok {"Left":5,"Caption":"c","Top":0})");
}

// A get reply is bounded as a text reply is, counted as it is written: a
// text the user pasted, of control characters that are written as \u0001
// each, passes the bound though the text itself is smaller.
TEST_F(JsonOpsTest, AGetReplyPastTheBoundIsReplyTooLarge) {
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit"})"), R"(ok {"name":"Edit1"})");
  QWidget* widget = Widget("Edit1")->Widget();
  auto* edit = qobject_cast<QLineEdit*>(widget) ? qobject_cast<QLineEdit*>(widget) : widget->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setText(QString(static_cast<qsizetype>(kMaxReplySize / 6 + 1), QChar(1)));
  // The raw string has the delimiter x because its message contains a closing parenthesis followed
  // by a quote, which would end a plain one.
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["Left","Text"]})"),
            R"x(error {"code":"ReplyTooLarge","message":"Reply too large (more than 16777216 bytes)"})x");
  // The failure leaves nothing behind: the same get works again once the text is short.
  edit->setText("x");
  EXPECT_EQ(Do(R"({"op":"get","name":"Edit1","props":["Text"]})"), R"(ok {"Text":"x"})");
}

// docs/widgets.json's json member is the kind a get of the property replies
// with on a new widget of each class and on the window; null where the get
// is refused as a kind not reached.
TEST_F(JsonOpsTest, WidgetsJsonGivesTheKindEachGetRepliesWith) {
  // The catalogue is read from the source tree through a path fixed at build time, so the test
  // needs that tree when it runs.
  std::ifstream file(TOBREL_SOURCE_DIR "/docs/widgets.json");
  ASSERT_TRUE(file) << TOBREL_SOURCE_DIR "/docs/widgets.json";
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  TJsonValue catalogue;
  wire::TJsonParseError parseError;
  ASSERT_TRUE(wire::ParseJson(text, catalogue, parseError)) << parseError.Message;
  // Maps the catalogue's word to the check its value must pass. Several words share a check, as
  // enumerations and characters are strings in JSON. "widget" is left out because it allows two
  // kinds and is handled in the loop.
  const std::map<std::string, bool (TJsonValue::*)() const> kinds = {
      {"integer", &TJsonValue::IsInteger}, {"boolean", &TJsonValue::IsBoolean}, {"string", &TJsonValue::IsString},
      {"strings", &TJsonValue::IsArray},   {"enum", &TJsonValue::IsString},     {"char", &TJsonValue::IsString},
      {"font", &TJsonValue::IsObject}};
  int classes = 0;
  for (const TJsonValue& cls : catalogue.Find("classes")->AsArray()) {
    const std::string& className = cls.Find("name")->AsString();
    std::string name = "Form1";
    // A class with a string here is the window, which exists already and is read as Form1. The
    // others need a widget of their own, and a class whose "widget" is null makes none, so it is
    // skipped and not counted.
    if (!cls.Find("addressedAs")->IsString()) {
      if (cls.Find("widget")->IsNull()) continue;
      TJsonValue request;
      request.Add("op", "create").Add("class", className);
      // Run instead of Do, as the name is taken from the reply object. It is copied into name
      // because that object is gone at the end of the statement. A refused create throws and fails
      // the test.
      name = ops_->Run(request).Find("name")->AsString();
    }
    ++classes;
    for (const TJsonValue& prop : cls.Find("properties")->AsArray()) {
      const std::string& propName = prop.Find("name")->AsString();
      SCOPED_TRACE(className + "." + propName);
      const std::string reply = Do(R"({"op":"get","name":")" + name + R"(","props":[")" + propName + R"("]})");
      const TJsonValue& kind = *prop.Find("json");
      if (kind.IsNull()) {
        // A search backwards from position 0 can match only at the start, so this tests for the
        // prefix and leaves the message open.
        EXPECT_EQ(reply.rfind(R"(error {"code":"WrongType")", 0), 0u) << reply;
        continue;
      }
      TJsonValue value;
      // The first three characters are the "ok " that Do puts before the JSON.
      ASSERT_TRUE(reply.starts_with("ok ") && wire::ParseJson(reply.substr(3), value, parseError)) << reply;
      const TJsonValue& read = *value.Find(propName);
      // A property that refers to a widget replies with its name, or null when there is none, as
      // ActiveControl does before any focus.
      if (kind.AsString() == "widget") {
        EXPECT_TRUE(read.IsNull() || read.IsString()) << reply;
      } else {
        // Stops with the unknown word when the catalogue uses a kind that the map lacks; the
        // lookup in the next line would throw on it.
        ASSERT_TRUE(kinds.contains(kind.AsString())) << kind.AsString();
        EXPECT_TRUE((read.*kinds.at(kind.AsString()))()) << reply;
      }
    }
  }
  // Keeps the test from passing on a catalogue with few or no entries, where the loops would check
  // nothing. As a lower bound it lets classes be added.
  EXPECT_GE(classes, 13) << "the widget classes and the window";
}

TEST_F(JsonOpsTest, TheWidgetLimitHoldsForBothProtocols) {
  // The last argument is the limit of two widgets. The ops_ from SetUp was built on the
  // interpreter replaced here, so it has to be rebuilt before the next Do.
  interpreter_ = std::make_unique<TInterpreter>(*form_, *controls_, endpoint_, 2);
  ops_ = std::make_unique<TJsonOps>(*interpreter_);
  // One widget comes from each protocol, and the third is refused: the two share one count.
  EXPECT_EQ(Run("create TButton Left=1"), "Button1\r\n");
  EXPECT_EQ(Do(R"({"op":"create","class":"TButton"})"), R"(ok {"name":"Button2"})");
  EXPECT_EQ(Do(R"({"op":"create","class":"TButton"})"),
            R"x(error {"code":"TooManyWidgets","message":"Too many widgets (at most 2)"})x");
  EXPECT_EQ(Names(), "Button1 Button2 ");
}

TEST_F(JsonOpsTest, EffectsAreLoggedAsTheTextInstructionsLogTheirs) {
  ASSERT_EQ(Do(R"({"op":"create","class":"TButton","props":{"Caption":"Go"}})"), R"(ok {"name":"Button1"})");
  ASSERT_EQ(Do(R"({"op":"get","name":"Button1","props":["Caption"]})"), R"(ok {"Caption":"Go"})");
  // Both requests log five entries, a create and then a get. A new log line in either operation,
  // or in what they call, changes this list.
  const std::vector<std::string> lines = log_.Messages();
  // The empty string marks an entry whose full text is not fixed here; the loop checks only how it
  // begins.
  const std::vector<std::string> expected = {
      "command: create", "create: TButton", "", R"(properties: {"Caption":"Go"})", R"(properties[0]: Caption="Go")",
      "command: get", "get: Button1", R"(properties: ["Caption"])", "properties[0]: Caption", R"(sl[i] Caption="Go")"};
  // ASSERT, because the loop indexes expected by the size of lines.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (expected[i].empty()) {
      EXPECT_TRUE(lines[i].starts_with("Component Properties: ")) << lines[i];
    } else {
      EXPECT_EQ(lines[i], expected[i]);
    }
  }
}

TEST_F(JsonOpsTest, FocusGoesToTheNamedWidgetAndActiveControlReadsIt) {
  // Shown first, as Qt gives the keyboard focus only within a window that is shown.
  form_->Widget()->show();
  // Noted before any focus is set and compared near the end: the text protocol's answer must not
  // follow the focus, whatever it is.
  const std::string textReading = Run("get Form1 ActiveControl");
  EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["ActiveControl"]})"), R"(ok {"ActiveControl":null})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit"})"), R"(ok {"name":"Edit1"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TComboBox"})"), R"(ok {"name":"ComboBox2"})");
  EXPECT_EQ(Do(R"({"op":"focus","name":"Edit1"})"), "ok {}");
  // hasFocus is true only while the window is the active one, which a test run may not get. The
  // window's focusWidget names the widget that has the focus or would get it on activation, so
  // either one will do.
  EXPECT_TRUE(Widget("Edit1")->Widget()->hasFocus() || form_->Widget()->focusWidget() == Widget("Edit1")->Widget());
  EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["ActiveControl"]})"), R"(ok {"ActiveControl":"Edit1"})");
  // The focus on a part of a widget (the combo box's edit field) reads as the widget.
  EXPECT_EQ(Do(R"({"op":"focus","name":"ComboBox2"})"), "ok {}");
  EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["ActiveControl"]})"), R"(ok {"ActiveControl":"ComboBox2"})");
  // The text protocol reads ActiveControl as it did before any focus.
  EXPECT_EQ(Run("get Form1 ActiveControl"), textReading);
  // A widget destroyed with the focus leaves none.
  EXPECT_EQ(Do(R"({"op":"destroy","name":"ComboBox2"})"), "ok {}");
  // Edit1 still exists and had the focus earlier, but it does not get it back.
  EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["ActiveControl"]})"), R"(ok {"ActiveControl":null})");
}

TEST_F(JsonOpsTest, WidgetsThatCannotTakeTheFocusAreRefused) {
  form_->Widget()->show();
  // One widget for each reason to refuse: hidden, disabled, and a label that takes no keyboard
  // focus. Field is the one that can have it.
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"Name":"Hidden","Visible":false}})"), R"(ok {"name":"Hidden"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"Name":"Off","Enabled":false}})"), R"(ok {"name":"Off"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TLabel","props":{"Name":"Title"}})"), R"(ok {"name":"Title"})");
  ASSERT_EQ(Do(R"({"op":"create","class":"TEdit","props":{"Name":"Field"}})"), R"(ok {"name":"Field"})");
  // Gives the focus a known place first, so the loop can see whether a refusal moves it.
  ASSERT_EQ(Do(R"({"op":"focus","name":"Field"})"), "ok {}");
  // Besides the widgets that cannot take the focus, the table has requests that fail before a
  // widget is looked at: an unknown name, no name, and a misspelt op.
  const struct {
    const char* request;
    const char* reply;
  } cases[] = {
      {R"({"op":"focus","name":"Hidden"})",
       R"(error {"code":"NotFocusable","message":"Widget 'Hidden' cannot take the focus: it is hidden"})"},
      {R"({"op":"focus","name":"Off"})",
       R"(error {"code":"NotFocusable","message":"Widget 'Off' cannot take the focus: it is disabled"})"},
      {R"({"op":"focus","name":"Title"})",
       R"(error {"code":"NotFocusable","message":"Widget 'Title' cannot take the focus: it takes no keyboard focus"})"},
      {R"({"op":"focus","name":"Form1"})",
       R"(error {"code":"NotFocusable","message":"Widget 'Form1' cannot take the focus: it is the window"})"},
      {R"({"op":"focus","name":"Nobody"})", R"(error {"code":"UnknownWidget","message":"No widget named 'Nobody'"})"},
      {R"({"op":"focus"})", R"(error {"code":"MissingField","message":"Missing field: name"})"},
      {R"({"op":"focsu","name":"Field"})",
       R"(error {"code":"UnknownOp","message":"Unknown op: focsu; did you mean 'focus'?"})"},
  };
  // The cases run one after another on the same window, so a refusal that moved the focus would
  // show in the case that caused it and in those after it; the request in the message tells which
  // came first.
  for (const auto& c : cases) {
    EXPECT_EQ(Do(c.request), c.reply) << c.request;
    // A refused focus leaves it where it was.
    EXPECT_EQ(Do(R"({"op":"get","name":"Form1","props":["ActiveControl"]})"), R"(ok {"ActiveControl":"Field"})")
        << c.request;
  }
}

}  // namespace
