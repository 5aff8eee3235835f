/*
 * Runs property lists against a fresh fake control and compares the result or reply, the exact log
 * lines and the control's state afterwards. Sets come first, with lists that complete, are
 * abandoned or raise; then gets, with their quoting rules, the limit on a reply's size and the
 * shortening of long values in the log. Each table of cases is run by one parameterized body, so a
 * new rule usually means a new row. The rows lean on the values their body puts into the control,
 * so changing such a value changes what the rows must expect.
 */
#include "protocol/PropertyAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "FakeComponent.h"
#include "support/CaseName.h"
#include "support/LogCapture.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

using Lines = std::vector<std::string>;
using Items = std::vector<std::string>;

// ---------------------------------------------------------------- create/set

struct ApplyCase {
  const char* title;
  std::string token;
  // Completed means the list was gone through to its end, ignored items included; Abandoned means
  // it stopped at a malformed or unknown item, with the items before it already applied.
  TStepResult result;
  // Compared whole and in order, so an extra log line fails the case as much as a lacking one.
  Lines log;
  std::function<void(const TFakeControl&)> check;
};

// Failures name the case by its title.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.title; }

class ApplyPropertyListTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyPropertyListTest, WritesAndLogs) {
  const ApplyCase& c = GetParam();
  LogCapture log;
  TFakeControl target;
  // Unchanged compares against these three values, so both places must be edited together. They
  // differ from the fields' defaults, which lets a case tell an untouched field from one that was
  // reset.
  target.Caption = "Go";
  target.Left = 3;
  target.Items.Items() = Items{"old"};

  EXPECT_EQ(ApplyPropertyList(target, c.token), c.result) << c.title;
  EXPECT_EQ(log.Messages(), c.log) << c.title;
  if (c.check) c.check(target);
}

// Checks that a list left the control as the test bodies seeded it. It also serves rows that
// complete, such as Items=x, where the item is accepted but has no effect.
const auto Unchanged = [](const TFakeControl& t) {
  EXPECT_EQ(t.Caption, "Go");
  EXPECT_EQ(t.Left, 3);
  EXPECT_EQ(t.Items.Items(), Items{"old"});
  // The counters catch what the values cannot: a setter called with the content that was already
  // there.
  EXPECT_EQ(t.ItemsWriteCount, 0);
  EXPECT_EQ(t.Font.WriteCount, 0);
};

// The log shows how far an item got: its number and text with the outer quotes removed, then the
// two parts of a dotted name, then a refusal if there is one. Text=a=b has three parts around its
// equals signs instead of two, so it is abandoned. So is the token quoted as a whole: it is one
// item with the parts Caption, then Hello World,Left, then 10, and the log quotes the middle part
// because of its comma and blank. A property of the wrong kind, by contrast, is only ignored or
// logged, and the list goes on.
INSTANTIATE_TEST_SUITE_P(
    Items, ApplyPropertyListTest,
    ::testing::Values(
        ApplyCase{"text and integer", "Caption=Hello World,Left=10", TStepResult::Completed,
                  {"properties: Caption=Hello World,Left=10", "properties[0]: Caption=Hello World",
                   "properties[1]: Left=10"},
                  [](const TFakeControl& t) {
                    // The blank does not split the outer list, the comma does. Inside a CommaText
                    // value the rule differs: there a b becomes two entries.
                    EXPECT_EQ(t.Caption, "Hello World");
                    EXPECT_EQ(t.Left, 10);
                  }},
        ApplyCase{"quoted comma reaches the value without quotes", "Caption=\"Red, green\"", TStepResult::Completed,
                  {"properties: Caption=\"Red, green\"", "properties[0]: Caption=Red, green"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Caption, "Red, green"); }},
        ApplyCase{"two equals signs", "Text=a=b", TStepResult::Abandoned,
                  {"properties: Text=a=b", "properties[0]: Text=a=b", "Wrong property: Text,a,b"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Text, ""); }},
        ApplyCase{"dollar hex", "Left=$10", TStepResult::Completed,
                  {"properties: Left=$10", "properties[0]: Left=$10"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Left, 16); }},
        ApplyCase{"negative 0x hex", "Left=-0x10", TStepResult::Completed,
                  {"properties: Left=-0x10", "properties[0]: Left=-0x10"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Left, -16); }},
        ApplyCase{"integer wraps to 32 bits", "Left=4294967295", TStepResult::Completed,
                  {"properties: Left=4294967295", "properties[0]: Left=4294967295"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Left, -1); }},
        ApplyCase{"boolean 1", "Visible=1", TStepResult::Completed,
                  {"properties: Visible=1", "properties[0]: Visible=1"},
                  [](const TFakeControl& t) { EXPECT_TRUE(t.Visible); }},
        ApplyCase{"boolean 1 then 0", "Visible=1,Visible=0", TStepResult::Completed,
                  {"properties: Visible=1,Visible=0", "properties[0]: Visible=1", "properties[1]: Visible=0"},
                  [](const TFakeControl& t) { EXPECT_FALSE(t.Visible); }},
        ApplyCase{"names ignore letter case", "caption=Go on,LEFT=7", TStepResult::Completed,
                  {"properties: caption=Go on,LEFT=7", "properties[0]: caption=Go on", "properties[1]: LEFT=7"},
                  [](const TFakeControl& t) {
                    // Lookup ignores case, while the log repeats caption and LEFT as they were
                    // sent.
                    EXPECT_EQ(t.Caption, "Go on");
                    EXPECT_EQ(t.Left, 7);
                  }},
        ApplyCase{"long and short strings", "Text=t,Hint=h", TStepResult::Completed,
                  {"properties: Text=t,Hint=h", "properties[0]: Text=t", "properties[1]: Hint=h"},
                  [](const TFakeControl& t) {
                    EXPECT_EQ(t.Text, "t");
                    EXPECT_EQ(t.Hint, "h");
                  }},
        ApplyCase{"empty value empties a text", "Caption=", TStepResult::Completed,
                  {"properties: Caption=", "properties[0]: Caption="},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Caption, ""); }},
        ApplyCase{"enumeration is ignored", "Align=alClient", TStepResult::Completed,
                  {"properties: Align=alClient", "properties[0]: Align=alClient"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Align, "alNone"); }},
        ApplyCase{"64-bit integer is ignored", "Big=7", TStepResult::Completed,
                  {"properties: Big=7", "properties[0]: Big=7"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Big, 5); }},
        ApplyCase{"64-bit integer is ignored before any conversion", "Big=abc", TStepResult::Completed,
                  {"properties: Big=abc", "properties[0]: Big=abc"}, nullptr},
        ApplyCase{"Unicode string is ignored", "WideText=x", TStepResult::Completed,
                  {"properties: WideText=x", "properties[0]: WideText=x"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.WideText, "wide"); }},
        ApplyCase{"bare published class property is ignored", "Items=x", TStepResult::Completed,
                  {"properties: Items=x", "properties[0]: Items=x"}, Unchanged},
        ApplyCase{"string list through CommaText", "Items.CommaText=\"red,green,blue\"", TStepResult::Completed,
                  {"properties: Items.CommaText=\"red,green,blue\"", "properties[0]: Items.CommaText=red,green,blue",
                   "Property: Items,CommaText"},
                  [](const TFakeControl& t) {
                    // The text is split twice: the quotes keep red,green,blue together as one item
                    // of the outer list, and once they are removed the value is split at its
                    // commas into three entries.
                    EXPECT_EQ(t.Items.Items(), (Items{"red", "green", "blue"}));
                    // One setter call for three entries: the list arrives as a whole, not entry by
                    // entry.
                    EXPECT_EQ(t.ItemsWriteCount, 1);
                  }},
        ApplyCase{"blank in a CommaText value separates items", "Items.CommaText=a b", TStepResult::Completed,
                  {"properties: Items.CommaText=a b", "properties[0]: Items.CommaText=a b",
                   "Property: Items,CommaText"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Items.Items(), (Items{"a", "b"})); }},
        ApplyCase{"empty CommaText value empties the list", "Items.CommaText=", TStepResult::Completed,
                  {"properties: Items.CommaText=", "properties[0]: Items.CommaText=", "Property: Items,CommaText"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Items.Count(), 0); }},
        ApplyCase{"CommaText suffix is case-sensitive", "Items.commatext=x", TStepResult::Completed,
                  {"properties: Items.commatext=x", "properties[0]: Items.commatext=x",
                   "Property: Items,commatext"},
                  Unchanged},
        ApplyCase{"other suffix does nothing", "Items.Text=x", TStepResult::Completed,
                  {"properties: Items.Text=x", "properties[0]: Items.Text=x", "Property: Items,Text"}, Unchanged},
        ApplyCase{"dotted first part ignores letter case", "items.CommaText=z", TStepResult::Completed,
                  {"properties: items.CommaText=z", "properties[0]: items.CommaText=z", "Property: items,CommaText"},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Items.Items(), Items{"z"}); }},
        ApplyCase{"object that is not a string list is left alone", "Font.CommaText=x", TStepResult::Completed,
                  {"properties: Font.CommaText=x", "properties[0]: Font.CommaText=x", "Property: Font,CommaText",
                   "Not a string list: Font"},
                  Unchanged},
        ApplyCase{"integer is not a string list", "Left.CommaText=x,Caption=after", TStepResult::Completed,
                  {"properties: Left.CommaText=x,Caption=after", "properties[0]: Left.CommaText=x",
                   "Property: Left,CommaText", "Not a string list: Left", "properties[1]: Caption=after"},
                  [](const TFakeControl& t) {
                    // Left keeps its seed of 3. Naming a property that is no string list is logged
                    // but does not abandon, so the Caption item after it still takes effect.
                    EXPECT_EQ(t.Left, 3);
                    EXPECT_EQ(t.Caption, "after");
                  }},
        ApplyCase{"text is not a string list", "Caption.CommaText=x", TStepResult::Completed,
                  {"properties: Caption.CommaText=x", "properties[0]: Caption.CommaText=x",
                   "Property: Caption,CommaText", "Not a string list: Caption"},
                  Unchanged},
        ApplyCase{"empty token is abandoned at once", "", TStepResult::Abandoned,
                  {"properties: ", "properties[0]: ", "Wrong property: \"\""}, Unchanged},
        ApplyCase{"trailing comma abandons after the first item", "Caption=X,", TStepResult::Abandoned,
                  {"properties: Caption=X,", "properties[0]: Caption=X", "properties[1]: ", "Wrong property: \"\""},
                  [](const TFakeControl& t) { EXPECT_EQ(t.Caption, "X"); }},
        ApplyCase{"item without equals sign stops the rest", "Left=5,Caption,Text=never", TStepResult::Abandoned,
                  {"properties: Left=5,Caption,Text=never", "properties[0]: Left=5", "properties[1]: Caption",
                   "Wrong property: Caption"},
                  [](const TFakeControl& t) {
                    // Nothing is rolled back: Left=5 was written before the second item proved to
                    // lack an equals sign. The third item is not even logged, because the list
                    // ends at the failure.
                    EXPECT_EQ(t.Left, 5);
                    EXPECT_EQ(t.Text, "");
                  }},
        ApplyCase{"quoted whole token is one item", "\"Caption=Hello World,Left=10\"", TStepResult::Abandoned,
                  {"properties: \"Caption=Hello World,Left=10\"", "properties[0]: Caption=Hello World,Left=10",
                   "Wrong property: Caption,\"Hello World,Left\",10"},
                  Unchanged},
        ApplyCase{"unknown undotted name", "Foo=1", TStepResult::Abandoned,
                  {"properties: Foo=1", "properties[0]: Foo=1", "Wrong property: Foo"}, Unchanged},
        ApplyCase{"three dotted parts", "a.b.c=1", TStepResult::Abandoned,
                  {"properties: a.b.c=1", "properties[0]: a.b.c=1", "Wrong property: a,b,c"}, Unchanged},
        ApplyCase{"empty name", "=5", TStepResult::Abandoned,
                  {"properties: =5", "properties[0]: =5", "Wrong property: \"\""}, Unchanged}));

TEST(ApplyPropertyList, BooleanWrittenWithAnyNonZeroNumberReadsOne) {
  LogCapture log;
  // $100 is 256, whose low byte is zero, so a conversion that kept one byte would read it as
  // false. In the same way 2 has its lowest bit clear, which a test of that bit alone would miss.
  for (const char* value : {"2", "-1", "$100", "255"}) {
    TFakeControl target;
    EXPECT_EQ(ApplyPropertyList(target, std::string("Visible=") + value), TStepResult::Completed);
    EXPECT_EQ(ReadPropertyList(target, "Visible"), "Visible=1") << value;
  }
}

TEST(ApplyPropertyList, StringListValueIsCopiedIntoTheWidgetsOwnListOnce) {
  LogCapture log;
  TFakeControl target;
  ASSERT_EQ(ApplyPropertyList(target, "Items.CommaText=\"a,b\",Items.CommaText=c"), TStepResult::Completed);
  // The second item replaces the list the first one wrote instead of adding to it; joined, the
  // result would be a, b, c.
  EXPECT_EQ(target.Items.Items(), (Items{"c"}));
  EXPECT_EQ(target.ItemsWriteCount, 2) << "one write through the setter per item";
}

struct ApplyErrorCase {
  const char* title;
  std::string token;
  // Also picks the exception type that the body expects, so its wording matters beyond the
  // comparison.
  std::string message;
  // Includes the failing item's own line, which is written before its value is converted.
  Lines log;
  std::function<void(const TFakeControl&)> check;
};

// Failures name the case by its title.
void PrintTo(const ApplyErrorCase& c, std::ostream* os) { *os << c.title; }

class ApplyPropertyListErrorTest : public ::testing::TestWithParam<ApplyErrorCase> {};

// Runs the call and compares the text of the Error it throws. Returning normally is recorded as a
// failure. An exception of a different type is not caught here; it leaves the test body, and
// GoogleTest reports it as a failure.
template <typename Error>
void ExpectRaises(const std::function<void()>& run, const std::string& message, const char* title) {
  try {
    run();
    ADD_FAILURE() << title << ": nothing raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message(), message) << title;
  }
}

TEST_P(ApplyPropertyListErrorTest, StopsAtTheItemWithEarlierItemsApplied) {
  const ApplyErrorCase& c = GetParam();
  LogCapture log;
  TFakeControl target;
  target.Caption = "Go";
  target.Left = 3;
  target.Items.Items() = Items{"old"};
  // Wrapped so that ExpectRaises can make the call inside its try block; a call that raises has no
  // step result to compare.
  auto run = [&] { ApplyPropertyList(target, c.token); };
  // The type follows from the message: the prefix Unknown property stands for EPropertyError, the
  // words component name for EComponentError, and the rest for EConvertError. A row with another
  // exception type needs a branch here.
  if (c.message.rfind("Unknown property", 0) == 0)
    ExpectRaises<EPropertyError>(run, c.message, c.title);
  else if (c.message.find("component name") != std::string::npos)
    ExpectRaises<EComponentError>(run, c.message, c.title);
  else
    ExpectRaises<EConvertError>(run, c.message, c.title);
  EXPECT_EQ(log.Messages(), c.log) << c.title;
  if (c.check) c.check(target);
}

// A dotted name whose first part is unknown raises, whereas an unknown name without a dot only
// abandons the list. The lookup comes before the suffix is judged: Foo.Text raises too, though
// Items.Text does nothing. In Left="1 " the quotes protect the trailing blank, so the conversion
// gets two characters and refuses them.
INSTANTIATE_TEST_SUITE_P(
    Errors, ApplyPropertyListErrorTest,
    ::testing::Values(
        ApplyErrorCase{"exponent", "Left=1e3", "\"1e3\" is an invalid integer",
                       {"properties: Left=1e3", "properties[0]: Left=1e3"}, Unchanged},
        ApplyErrorCase{"conversion error after earlier items applied", "Caption=Hi,Left=abc,Text=never",
                       "\"abc\" is an invalid integer",
                       {"properties: Caption=Hi,Left=abc,Text=never", "properties[0]: Caption=Hi",
                        "properties[1]: Left=abc"},
                       [](const TFakeControl& t) {
                         EXPECT_EQ(t.Caption, "Hi");
                         // The conversion fails before the setter runs, so the seed of 3 survives.
                         EXPECT_EQ(t.Left, 3);
                         EXPECT_EQ(t.Text, "");
                       }},
        ApplyErrorCase{"boolean word", "Visible=true", "\"true\" is an invalid integer",
                       {"properties: Visible=true", "properties[0]: Visible=true"},
                       [](const TFakeControl& t) { EXPECT_FALSE(t.Visible); }},
        ApplyErrorCase{"empty integer value", "Left=", "\"\" is an invalid integer",
                       {"properties: Left=", "properties[0]: Left="}, Unchanged},
        ApplyErrorCase{"value with a protected blank", "Left=\"1 \"", "\"1 \" is an invalid integer",
                       {"properties: Left=\"1 \"", "properties[0]: Left=1 "}, Unchanged},
        ApplyErrorCase{"unknown dotted property", "Caption=Hi,Foo.CommaText=x", "Unknown property: \"Foo\"",
                       {"properties: Caption=Hi,Foo.CommaText=x", "properties[0]: Caption=Hi",
                        "properties[1]: Foo.CommaText=x", "Property: Foo,CommaText"},
                       [](const TFakeControl& t) { EXPECT_EQ(t.Caption, "Hi"); }},
        ApplyErrorCase{"unknown dotted property with another suffix", "Foo.Text=x", "Unknown property: \"Foo\"",
                       {"properties: Foo.Text=x", "properties[0]: Foo.Text=x", "Property: Foo,Text"}, Unchanged},
        ApplyErrorCase{"setter refuses the value", "Name=1abc", "\"1abc\" is not a valid component name",
                       {"properties: Name=1abc", "properties[0]: Name=1abc"},
                       [](const TFakeControl& t) { EXPECT_EQ(t.Name(), ""); }}));

// ---------------------------------------------------------------------- get

struct ReadCase {
  const char* title;
  std::string token;
  // No value means that no reply is sent, which differs from a reply that holds an empty value,
  // such as Align=.
  std::optional<std::string> reply;
  Lines log;
};

// Failures name the case by its title.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class ReadPropertyListTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadPropertyListTest, RepliesAndLogs) {
  const ReadCase& c = GetParam();
  LogCapture log;
  TFakeControl target;
  target.Caption = "Go";
  target.Left = 10;
  target.Visible = true;
  // The blank here is what makes this item need quotes in the reply; the three entries of Items
  // give a comma-text with commas, which needs quotes as well.
  target.Text = "a b";
  target.Hint = "tip";
  target.Items.Items() = Items{"red", "green", "blue"};

  EXPECT_EQ(ReadPropertyList(target, c.token), c.reply) << c.title;
  EXPECT_EQ(log.Messages(), c.log) << c.title;
}

// The line after an item's number tells the path taken: isPublishedProp for a name found in the
// table, no Published for the others, dotted names included. The reply repeats each name as the
// client sent it, followed by an equals sign and the value; kinds that are not read get an empty
// value. A dotted item that yields nothing, such as Items.Text or Font.CommaText, goes back
// without an equals sign. An unknown name drops the whole reply, including the Left=10 gathered
// before it.
INSTANTIATE_TEST_SUITE_P(
    Items, ReadPropertyListTest,
    ::testing::Values(
        ReadCase{"text, integer and boolean", "Caption,Left,Visible", "Caption=Go,Left=10,Visible=1",
                 {"properties: Caption,Left,Visible", "properties[0]: Caption", "isPublishedProp", "sl[i] Caption=Go",
                  "properties[1]: Left", "isPublishedProp", "sl[i] Left=10", "properties[2]: Visible",
                  "isPublishedProp", "sl[i] Visible=1"}},
        ReadCase{"item with a blank arrives quoted", "Text,Hint", "\"Text=a b\",Hint=tip",
                 {"properties: Text,Hint", "properties[0]: Text", "isPublishedProp", "sl[i] Text=a b",
                  "properties[1]: Hint", "isPublishedProp", "sl[i] Hint=tip"}},
        ReadCase{"name as the client wrote it", "caption", "caption=Go",
                 {"properties: caption", "properties[0]: caption", "isPublishedProp", "sl[i] caption=Go"}},
        ReadCase{"enumeration reads empty", "Align", "Align=",
                 {"properties: Align", "properties[0]: Align", "isPublishedProp", "sl[i] Align="}},
        ReadCase{"other kinds read empty", "Big,WideText,Items,Font", "Big=,WideText=,Items=,Font=",
                 {"properties: Big,WideText,Items,Font", "properties[0]: Big", "isPublishedProp", "sl[i] Big=",
                  "properties[1]: WideText", "isPublishedProp", "sl[i] WideText=", "properties[2]: Items",
                  "isPublishedProp", "sl[i] Items=", "properties[3]: Font", "isPublishedProp", "sl[i] Font="}},
        ReadCase{"unknown name sends no reply", "Foo", std::nullopt,
                 {"properties: Foo", "properties[0]: Foo", "no Published", "Wrong property: Foo"}},
        ReadCase{"unknown name after a good one", "Left,Foo", std::nullopt,
                 {"properties: Left,Foo", "properties[0]: Left", "isPublishedProp", "sl[i] Left=10",
                  "properties[1]: Foo", "no Published", "Wrong property: Foo"}},
        ReadCase{"three dotted parts", "a.b.c", std::nullopt,
                 {"properties: a.b.c", "properties[0]: a.b.c", "no Published", "Wrong property: a,b,c"}},
        ReadCase{"empty token", "", std::nullopt,
                 {"properties: ", "properties[0]: ", "no Published", "Wrong property: \"\""}},
        ReadCase{"string list as comma-text, quoted again", "Items.CommaText", "\"Items.CommaText=red,green,blue\"",
                 {"properties: Items.CommaText", "properties[0]: Items.CommaText", "no Published",
                  "Property: Items,CommaText", "sl[i] Items.CommaText=red,green,blue"}},
        ReadCase{"other suffix leaves the item as written", "Items.Text", "Items.Text",
                 {"properties: Items.Text", "properties[0]: Items.Text", "no Published", "Property: Items,Text",
                  "sl[i] Items.Text"}},
        ReadCase{"object that is not a string list", "Font.CommaText,Left", "Font.CommaText,Left=10",
                 {"properties: Font.CommaText,Left", "properties[0]: Font.CommaText", "no Published",
                  "Property: Font,CommaText", "Not a string list: Font", "sl[i] Font.CommaText",
                  "properties[1]: Left", "isPublishedProp", "sl[i] Left=10"}},
        ReadCase{"integer is not a string list", "Left.CommaText", "Left.CommaText",
                 {"properties: Left.CommaText", "properties[0]: Left.CommaText", "no Published",
                  "Property: Left,CommaText", "Not a string list: Left", "sl[i] Left.CommaText"}},
        ReadCase{"same name twice", "Left,left", "Left=10,left=10",
                 {"properties: Left,left", "properties[0]: Left", "isPublishedProp", "sl[i] Left=10",
                  "properties[1]: left", "isPublishedProp", "sl[i] left=10"}}));

struct ReplyCase {
  const char* title;
  // Called without a check, so it must be set in each row.
  std::function<void(TFakeControl&)> setup;
  std::string token;
  std::string reply;
};

// Failures name the case by its title.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.title; }

class ReadPropertyListReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReadPropertyListReplyTest, QuotesByTheCommaTextRules) {
  const ReplyCase& c = GetParam();
  LogCapture log;
  TFakeControl target;
  c.setup(target);
  EXPECT_EQ(ReadPropertyList(target, c.token), c.reply) << c.title;
}

// A list is encoded twice: the entries line one and two become "line one",two, and because that
// item now holds quotes it is wrapped and its quotes are doubled. A list of one empty entry is
// written as two quotes, which keeps it apart from an empty list; doubled they are four, and the
// closing quote makes five after the equals sign. CR LF forces quotes, whereas an equals sign or
// the bytes of a UTF-8 letter do not.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadPropertyListReplyTest,
    ::testing::Values(
        ReplyCase{"blank in a caption", [](TFakeControl& t) { t.Caption = "Press me"; }, "Caption,Left",
                  "\"Caption=Press me\",Left=0"},
        ReplyCase{"negative integer", [](TFakeControl& t) { t.Left = -16; }, "Left", "Left=-16"},
        ReplyCase{"false boolean", [](TFakeControl& t) { t.Visible = false; }, "Visible", "Visible=0"},
        ReplyCase{"CR LF inside quotes", [](TFakeControl& t) { t.Caption = "a\r\nb"; }, "Caption",
                  "\"Caption=a\r\nb\""},
        ReplyCase{"quote in a value is doubled", [](TFakeControl& t) { t.Caption = "say \"hi\""; }, "Caption",
                  "\"Caption=say \"\"hi\"\"\""},
        ReplyCase{"equals sign and UTF-8 never quote", [](TFakeControl& t) { t.Caption = "x=\xC3\xBC"; }, "Caption",
                  "Caption=x=\xC3\xBC"},
        ReplyCase{"lines with a blank are quoted twice",
                  [](TFakeControl& t) { t.Items.Items() = Items{"line one", "two"}; }, "Items.CommaText",
                  "\"Items.CommaText=\"\"line one\"\",two\""},
        ReplyCase{"empty string list", [](TFakeControl& t) { t.Items.Clear(); }, "Items.CommaText",
                  "Items.CommaText="},
        ReplyCase{"string list of one empty item", [](TFakeControl& t) { t.Items.Items() = Items{""}; },
                  "Items.CommaText", "\"Items.CommaText=\"\"\"\"\""}));

// A get treats two kinds of unknown name differently: Foo without a dot ends in no reply, while a
// dotted one raises from the lookup. The caller gets nothing of the Left item, since the exception
// takes the place of the reply.
TEST(ReadPropertyList, UnknownDottedPropertyRaisesTheErrorOfFind) {
  LogCapture log;
  TFakeControl target;
  ExpectRaises<EPropertyError>([&] { ReadPropertyList(target, "Left,Foo.CommaText"); }, "Unknown property: \"Foo\"",
                               "get Foo.CommaText");
  // Left was read and logged before the failure, so the log, unlike the reply, keeps a trace of
  // it.
  EXPECT_EQ(log.Messages(), (Lines{"properties: Left,Foo.CommaText", "properties[0]: Left", "isPublishedProp",
                                   "sl[i] Left=0", "properties[1]: Foo.CommaText", "no Published",
                                   "Property: Foo,CommaText"}));
}

// ------------------------------------------------------------- reply bound

// A get reply at the bound and one byte past it. `fill` gives the target its
// values with `pad` ordinary bytes in the last item's value, each of which
// adds exactly one byte to the encoded reply.
struct BoundCase {
  const char* title;
  std::string token;
  std::function<void(TFakeControl&, size_t pad)> fill;
  // Must be the exact end of the log, because the test compares it with the last lines written.
  Lines lastItemLog;  // the last item's lines before its "sl[i] " line
};

// Failures name the case by its title.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.title; }

class ReplyBoundTest : public ::testing::TestWithParam<BoundCase> {};

// Counts the lines that begin with the prefix; rfind from position 0 can match only there. The
// prefix "properties[" leaves out the "properties: " line, which repeats the token.
size_t Count(const Lines& lines, std::string_view prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST_P(ReplyBoundTest, ExactlyTheBoundIsSentOneByteMoreStops) {
  const BoundCase& c = GetParam();
  LogCapture log;
  TFakeControl small;
  c.fill(small, 0);
  const auto unpadded = ReadPropertyList(small, c.token);
  ASSERT_TRUE(unpadded) << c.title;
  // The unpadded read measures everything but the padding, so the test needs no copy of the
  // encoding rules. For the row Left,Hint,Caption that reply is Left=0,Hint=tip,Caption= with 24
  // bytes, which leaves 16,777,192 for the padding.
  const size_t pad = kMaxReplySize - unpadded->size();

  TFakeControl atBound;
  c.fill(atBound, pad);
  const auto reply = ReadPropertyList(atBound, c.token);
  ASSERT_TRUE(reply) << c.title;
  EXPECT_EQ(reply->size(), kMaxReplySize) << c.title;

  TFakeControl past;
  c.fill(past, pad + 1);
  // Drops the lines of the two reads that succeeded, so the counts below concern the failing one
  // only.
  log.Clear();
  ExpectRaises<EReplyTooLarge>([&] { ReadPropertyList(past, c.token); },
                               "Reply too large (more than 16777216 bytes)", c.title);
  // The item that would pass the bound is read but neither kept nor logged as read.
  const Lines messages = log.Messages();
  const size_t items = Count(messages, "properties[");
  EXPECT_EQ(Count(messages, "sl[i] "), items - 1) << c.title;
  // Guards the iterator subtraction below, which would start before the first line if the log were
  // too short.
  ASSERT_GE(messages.size(), c.lastItemLog.size()) << c.title;
  EXPECT_EQ(Lines(messages.end() - c.lastItemLog.size(), messages.end()), c.lastItemLog) << c.title;
}

// Each row puts a different overhead beside the padding: the name alone, then delimiters, then
// quotes, then quotes within quotes. In the third row the unpadded item Caption=say "hi" with its
// final blank has 17 bytes; doubling its quotes adds 2 and enclosing it 2 more, so with Left=0 and
// the comma the reply has 28.
INSTANTIATE_TEST_SUITE_P(
    Bound, ReplyBoundTest,
    ::testing::Values(
        BoundCase{"one plain item", "Caption", [](TFakeControl& t, size_t pad) { t.Caption.assign(pad, 'x'); },
                  {"properties[0]: Caption", "isPublishedProp"}},
        BoundCase{"delimiters between items count",
                  "Left,Hint,Caption",
                  [](TFakeControl& t, size_t pad) {
                    t.Hint = "tip";
                    t.Caption.assign(pad, 'x');
                  },
                  {"properties[2]: Caption", "isPublishedProp"}},
        BoundCase{"quotes around an item and doubled quotes count", "Left,Caption",
                  [](TFakeControl& t, size_t pad) { t.Caption = "say \"hi\" " + std::string(pad, 'x'); },
                  {"properties[1]: Caption", "isPublishedProp"}},
        BoundCase{"a string list counts as encoded twice", "Visible,Items.CommaText",
                  [](TFakeControl& t, size_t pad) {
                    // The padding is an entry of its own at the end of the list. While it is empty
                    // it adds only the comma before it, since an empty entry beside others needs
                    // no quotes.
                    t.Items.Items() = Items{"line one", "a\"b", std::string(pad, 'x')};
                  },
                  {"properties[1]: Items.CommaText", "no Published", "Property: Items,CommaText"}}));

// The instruction of a few kilobytes that once built a reply and a log of
// hundreds of megabytes: the log stops at the bound too.
TEST(ReadPropertyList, ManyLongItemsStopAtTheBound) {
  LogCapture log;
  TFakeControl target;
  target.Caption.assign(100'000, 'x');
  std::string token = "Caption";
  // Starts at 1 because the token already holds one name: 2,000 names and 1,999 commas make 15,999
  // bytes.
  for (int i = 1; i < 2'000; ++i) token += ",Caption";

  ExpectRaises<EReplyTooLarge>([&] { ReadPropertyList(target, token); }, "Reply too large (more than 16777216 bytes)",
                               "2,000 captions");
  // 167 items of 100,008 bytes and their delimiters fit; the 168th does not.
  const Lines messages = log.Messages();
  // With their 166 commas the 167 items take 16,701,502 bytes; one more item and its comma would
  // make 16,801,511, past the limit of 16,777,216.
  EXPECT_EQ(Count(messages, "sl[i] "), 167u);
  EXPECT_EQ(messages.back(), "isPublishedProp");
  // Numbers start at 0, so 167 is the 168th item. Its number and isPublishedProp were logged, its
  // value was not, and the 1,832 names after it were not reached.
  EXPECT_EQ(messages[messages.size() - 2], "properties[167]: Caption");
  // An upper limit, not an expected size: 16,777,216 for the reply, 15,999 for the token and
  // 100,000 more come to 16,893,215 bytes.
  EXPECT_LT(log.Raw().size(), kMaxReplySize + token.size() + 100'000);
}

// A value written through CommaText reads back as the same list.
TEST(PropertyAccess, CommaTextRoundTrip) {
  LogCapture log;
  TFakeControl target;
  ASSERT_EQ(ApplyPropertyList(target, "Items.CommaText=\"red,green,blue\""), TStepResult::Completed);
  // The quotes move: the set had them around the value, the reply has them around the whole item.
  // Both forms unquote to the same item.
  EXPECT_EQ(ReadPropertyList(target, "Items.CommaText"), "\"Items.CommaText=red,green,blue\"");
}

// ------------------------------------------------------------- long values

// The lines that repeat an item, its parts or a value read keep its first
// 4,096 bytes and its size; the properties token, the widget and the reply
// keep everything.
std::string Cut(const std::string& value) {
  // Builds the expected form of a shortened value. It cuts without looking at the length, so it
  // fits only texts over 4,096 bytes. For kLong it gives 4,096 letters and then "... (5000
  // bytes)", the size before cutting.
  return value.substr(0, 4096) + "... (" + std::to_string(value.size()) + " bytes)";
}

const std::string kLong(5000, 'v');
// 5,001 bytes: a, a comma and 4,999 letters. The comma makes this two entries, the same two the
// test body puts into Items.
const std::string kLongList = "a," + std::string(4999, 'b');

struct LongValueCase {
  const char* title;
  bool read;  // get, else set
  std::string token;
  std::optional<std::string> reply;  // of a get
  Lines log;
  std::function<void(const TFakeControl&)> check;
};

// GoogleTest finds this overload through the namespace of the case type, so the two must stay
// together; without it a failing case would be printed as raw bytes.
void PrintTo(const LongValueCase& c, std::ostream* os) { *os << c.title; }

class LongValueTest : public ::testing::TestWithParam<LongValueCase> {};

TEST_P(LongValueTest, LogLinesHoldTheFirst4096BytesAndTheSize) {
  const LongValueCase& c = GetParam();
  LogCapture log;
  TFakeControl target;
  target.Caption = kLong;
  target.Text = std::string(4096, 't');
  target.Items.Items() = Items{"a", std::string(4999, 'b')};
  // Only a get has its return value compared. The rows carry no step result, so a set is judged by
  // the log and the control alone.
  if (c.read)
    EXPECT_EQ(ReadPropertyList(target, c.token), c.reply);
  else
    ApplyPropertyList(target, c.token);
  EXPECT_EQ(log.Messages(), c.log);
  if (c.check) c.check(target);
}

// What counts towards the 4,096 bytes depends on the line. The numbered line counts the whole
// item, so Hint= with 5,000 letters shows 4,091 of them and the size 5005. The line of a value
// read counts the value alone: after Caption= come 4,096 letters and the size 5000. A dotted item
// left as written has no value, so it is counted whole, 5,006 bytes with Items. in front.
INSTANTIATE_TEST_SUITE_P(
    Items, LongValueTest,
    ::testing::Values(
        LongValueCase{"set of a long text",
                      false,
                      "Hint=" + kLong,
                      std::nullopt,
                      {"properties: Hint=" + kLong, "properties[0]: " + Cut("Hint=" + kLong)},
                      [](const TFakeControl& t) { EXPECT_EQ(t.Hint, kLong); }},
        LongValueCase{"long item that is not name=value",
                      false,
                      "Hint=a=" + kLong,
                      std::nullopt,
                      {"properties: Hint=a=" + kLong, "properties[0]: " + Cut("Hint=a=" + kLong),
                       "Wrong property: " + Cut("Hint,a," + kLong)},
                      [](const TFakeControl& t) { EXPECT_EQ(t.Hint, ""); }},
        LongValueCase{"long list written",
                      false,
                      "Items.CommaText=\"" + kLongList + "\"",
                      std::nullopt,
                      {"properties: Items.CommaText=\"" + kLongList + "\"",
                       "properties[0]: " + Cut("Items.CommaText=" + kLongList), "Property: Items,CommaText"},
                      [](const TFakeControl& t) { EXPECT_EQ(t.Items.Items(), (Items{"a", std::string(4999, 'b')})); }},
        LongValueCase{"long text read: the name stays, the value is cut",
                      true,
                      "Caption",
                      "Caption=" + kLong,
                      {"properties: Caption", "properties[0]: Caption", "isPublishedProp", "sl[i] Caption=" + Cut(kLong)},
                      nullptr},
        LongValueCase{"value of exactly 4,096 bytes read whole",
                      true,
                      "Text",
                      "Text=" + std::string(4096, 't'),
                      {"properties: Text", "properties[0]: Text", "isPublishedProp",
                       "sl[i] Text=" + std::string(4096, 't')},
                      nullptr},
        LongValueCase{"long list read",
                      true,
                      "Items.CommaText",
                      "\"Items.CommaText=" + kLongList + "\"",
                      {"properties: Items.CommaText", "properties[0]: Items.CommaText", "no Published",
                       "Property: Items,CommaText", "sl[i] Items.CommaText=" + Cut(kLongList)},
                      nullptr},
        LongValueCase{"long dotted name left as written",
                      true,
                      "Items." + kLong,
                      "Items." + kLong,
                      {"properties: Items." + kLong, "properties[0]: " + Cut("Items." + kLong), "no Published",
                       "Property: " + Cut("Items," + kLong), "sl[i] " + Cut("Items." + kLong)},
                      nullptr},
        LongValueCase{"long name that is no property",
                      true,
                      kLong,
                      std::nullopt,
                      {"properties: " + kLong, "properties[0]: " + Cut(kLong), "no Published",
                       "Wrong property: " + Cut(kLong)},
                      nullptr}),
    NameFromTitle<>{});

}  // namespace
