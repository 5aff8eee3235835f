// One whole client session, from the greeting to quit: a small form is built,
// read back, clicked, partly destroyed, sent wrong instructions and an error
// that opens the error box; afterwards the whole log is checked in order.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

// One expected log message: the exact text, or the property listing of a new
// widget, of which only the size, the order and a few lines are checked.
struct Expected {
  // Compared in full, and read only while listingLines is negative.
  std::string text;
  int listingLines = -1;                // >= 0: a "Component Properties: " entry of that many lines
  std::vector<std::string> mustHold{};  // lines the listing must contain
};

// Leaves listingLines at -1, which makes Mismatch compare the text exactly.
Expected Line(std::string text) { return {std::move(text)}; }
// The text stays empty because Mismatch does not read it for a listing.
Expected Listing(int lines, std::vector<std::string> mustHold) { return {"", lines, std::move(mustHold)}; }

// Marks a message as a listing; what follows it is comma text, one item for each property or
// event.
const std::string kListingPrefix = "Component Properties: ";

// Compares one message with its expectation; empty when it matches.
std::string Mismatch(const std::string& actual, const Expected& expected) {
  // A negative count selects the exact comparison; zero or more goes on to the listing checks.
  if (expected.listingLines < 0) {
    if (actual == expected.text) return {};
    return "expected " + Printable(expected.text) + ", logged " + Printable(actual);
  }
  // rfind with position 0 tests for a prefix: it can match at the start and nowhere else. Without
  // the prefix there is nothing to decode, so this returns at once.
  if (actual.rfind(kListingPrefix, 0) != 0) return "expected a property listing, logged " + Printable(actual);
  auto lines = DecodeCommaText(std::string_view(actual).substr(kListingPrefix.size()));
  std::ostringstream out;
  // From here on the faults are gathered in out, not returned one by one, so a single failure
  // shows all that is wrong with a listing.
  if (static_cast<int>(lines.size()) != expected.listingLines) {
    out << "the listing has " << lines.size() << " lines, expected " << expected.listingLines << "; ";
  }
  for (const auto& line : lines) {
    if (line.rfind("[Property] ", 0) != 0 && line.rfind("[Event] ", 0) != 0) {
      out << "a listing line neither property nor event: " << Printable(line) << "; ";
    }
  }
  // Sorted by the bytes of the property names, which follow the bracket.
  auto nameOf = [](const std::string& line) { return line.substr(line.find("] ") + 2); };
  // Compares neighbours, starting at 1 so that i - 1 exists; a listing of one line or none has
  // nothing to compare.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The order must be strict, so two equal entries fail as well. "[Property] Name: AnsiString =
    // Label1" is compared from "Name" on and must stand before an "[Event] OnClick" line, whatever
    // the brackets hold.
    if (!(nameOf(lines[i - 1]) < nameOf(lines[i]))) {
      out << "listing out of order at " << Printable(lines[i - 1]) << " / " << Printable(lines[i]) << "; ";
    }
  }
  // A wanted line must match a whole entry, type and value included, but its place in the listing
  // does not matter.
  for (const auto& wanted : expected.mustHold) {
    if (std::find(lines.begin(), lines.end(), wanted) == lines.end()) {
      out << "the listing lacks " << Printable(wanted) << "; ";
    }
  }
  // Still empty when no check wrote anything, which the caller takes as a match.
  return out.str();
}

using Session = ServerTest;

// One long test on purpose of its log check: the expected list below follows these steps one for
// one, so a step added, removed or moved here needs the same change there.
TEST_F(Session, BuildReadClickDestroyFailAndQuit) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  // Hands back the result of Exchange instead of asserting, so each call chooses: ASSERT where
  // later steps need the widget, EXPECT where the session can go on after a failure.
  auto say = [&](const std::string& instruction, const std::string& reply) {
    return Exchange(client, instruction, reply);
  };

  // Build: a label, an edit, a button and a list box with items.
  ASSERT_TRUE(say("create TLabel {Caption=Name:,Left=10,Top=14,Width=45,Height=20}", "Label1\r\n"));
  // The number in a name runs on across the classes: Label1 is followed by Edit2, not Edit1. The
  // later instructions rely on these names, so the order of creation matters.
  ASSERT_TRUE(say("create TEdit {Left=60,Top=10,Width=150,Height=26}", "Edit2\r\n"));
  ASSERT_TRUE(say("create TButton {Caption=Press me,Left=60,Top=50,Width=90,Height=30}", "Button3\r\n"));
  ASSERT_TRUE(say("create TListBox {Left=10,Top=100,Width=120,Height=80}", "ListBox4\r\n"));
  // The quotes keep the commas inside one property; without them the list would be split into
  // several. The log shows it as the single item properties[0].
  EXPECT_TRUE(say("set ListBox4 Items.CommaText=\"red,green,blue\"", "OK\r\n"));
  EXPECT_TRUE(say("set Edit2 Text=hello", "OK\r\n"));

  // Read back.
  EXPECT_TRUE(say("get Button3 Caption,Left,Top,Width,Height,Visible",
                  "\"Caption=Press me\",Left=60,Top=50,Width=90,Height=30,Visible=1\r\n"));
  // Reads back the text set above, which has replaced the initial text, the widget's own name,
  // seen in the creation listing.
  EXPECT_TRUE(say("get Edit2 Text", "Text=hello\r\n"));
  // The property is found although its case differs, and the reply repeats the name as it was
  // asked for.
  EXPECT_TRUE(say("get Label1 caption", "caption=Name:\r\n"));
  // The first item is quoted in the reply because its value holds commas, as the caption above is
  // for its blank. ItemIndex is -1 as long as no item is selected.
  EXPECT_TRUE(say("get ListBox4 Items.CommaText,ItemIndex", "\"Items.CommaText=red,green,blue\",ItemIndex=-1\r\n"));
  // The main form answers by name like a created widget.
  EXPECT_TRUE(say("get Form1 Caption,Width,Height", "Caption=Form1,Width=320,Height=240\r\n"));

  // A real click on the button.
  ASSERT_TRUE(ClickInForm(105, 65));
  // The point 105,65 is the middle of Button3: 60 + 90 / 2 across and 50 + 30 / 2 down. A change
  // to the button's place or size must keep the point inside it.
  EXPECT_TRUE(ReceivesExactly(client, "click Button3"));

  // Destroy, and the widget is gone.
  EXPECT_TRUE(say("destroy Label1 {}", "Widget destroyed\r\n"));
  // The lookup fails before any property is read, so the log of this instruction ends with "get:
  // Label1".
  EXPECT_TRUE(say("get Label1 Caption", "Error: Widget name not found\r\n"));

  // Wrong instructions.
  EXPECT_TRUE(say("Set Button3 Left=10", "Unsupported command\r\n"));
  // The class is refused before the properties are looked at, so no listing and no properties line
  // are logged. The step before shows that command words, unlike property names, depend on case.
  EXPECT_TRUE(say("create TPanel x", "Unregistered component\r\n"));

  // A value that does not convert: "OK" first, then the error box; after OK
  // in the box the server goes on serving, the value unchanged.
  EXPECT_TRUE(say("set Button3 Left=abc", "OK\r\n"));
  // Return presses OK in the box. This is an ASSERT because the steps after it count on a server
  // that has left the box.
  ASSERT_TRUE(AnswerErrorBox("Return"));
  // 60 is the value given at creation, so the failed conversion left it alone.
  EXPECT_TRUE(say("get Button3 Left", "Left=60\r\n"));

  // Sent directly and not through say, since the reply is followed by the word exit and the end of
  // the connection.
  ASSERT_TRUE(client.Send("quit"));
  EXPECT_TRUE(client.ExpectBytes("Tobrel Exiting\r\nexit"));
  EXPECT_TRUE(client.ExpectClosed());
  // Standard error and the log are read after the process has ended, when nothing more can be
  // added to them.
  auto status = Server().WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  // The message of the error box is looked for here because the log has no line for it: the failed
  // instruction stops there at "properties[0]: Left=abc".
  EXPECT_NE(Server().StderrText().find("\"abc\" is an invalid integer"), std::string::npos)
      << "the error box's message on standard error: " << Printable(Server().StderrText());

  // Each instruction opens with its Received line, followed by the command, its target and one
  // entry per property. A creation logs its listing before the properties are applied, which is
  // why Label1 is listed with its own name as caption although the instruction says "Name:". In a
  // get, a plain property gives "isPublishedProp", while the dotted Items.CommaText gives "no
  // Published" and its split path. The click stands between two instructions, where it happened.
  const std::vector<Expected> expected = {
      Line("Server listening"),
      Line("Connection to client with IP 127.0.0.1 is up"),

      Line("Received: create TLabel {Caption=Name:,Left=10,Top=14,Width=45,Height=20}"),
      Line("command: create"),
      Line("create: TLabel"),
      Listing(59, {"[Property] Caption: TTranslateString = Label1", "[Property] Name: AnsiString = Label1",
                   "[Event] OnClick: TNotifyEvent = TNotifyEvent"}),
      Line("properties: Caption=Name:,Left=10,Top=14,Width=45,Height=20"),
      Line("properties[0]: Caption=Name:"),
      Line("properties[1]: Left=10"),
      Line("properties[2]: Top=14"),
      Line("properties[3]: Width=45"),
      Line("properties[4]: Height=20"),

      Line("Received: create TEdit {Left=60,Top=10,Width=150,Height=26}"),
      Line("command: create"),
      Line("create: TEdit"),
      Listing(76, {"[Property] Text: TTranslateString = Edit2", "[Event] OnChange: TNotifyEvent = TNotifyEvent"}),
      Line("properties: Left=60,Top=10,Width=150,Height=26"),
      Line("properties[0]: Left=60"),
      Line("properties[1]: Top=10"),
      Line("properties[2]: Width=150"),
      Line("properties[3]: Height=26"),

      Line("Received: create TButton {Caption=Press me,Left=60,Top=50,Width=90,Height=30}"),
      Line("command: create"),
      Line("create: TButton"),
      Listing(62, {"[Property] Caption: TTranslateString = Button3", "[Property] Hint: TTranslateString = ",
                   "[Event] OnClick: TNotifyEvent = TNotifyEvent", "[Property] Tag: Int64 = 0"}),
      Line("properties: Caption=Press me,Left=60,Top=50,Width=90,Height=30"),
      Line("properties[0]: Caption=Press me"),
      Line("properties[1]: Left=60"),
      Line("properties[2]: Top=50"),
      Line("properties[3]: Width=90"),
      Line("properties[4]: Height=30"),

      Line("Received: create TListBox {Left=10,Top=100,Width=120,Height=80}"),
      Line("command: create"),
      Line("create: TListBox"),
      Listing(75, {"[Property] ItemIndex: LongInt = -1", "[Property] Name: AnsiString = ListBox4"}),
      Line("properties: Left=10,Top=100,Width=120,Height=80"),
      Line("properties[0]: Left=10"),
      Line("properties[1]: Top=100"),
      Line("properties[2]: Width=120"),
      Line("properties[3]: Height=80"),

      Line("Received: set ListBox4 Items.CommaText=\"red,green,blue\""),
      Line("command: set"),
      Line("set: ListBox4"),
      Line("properties: Items.CommaText=\"red,green,blue\""),
      Line("properties[0]: Items.CommaText=red,green,blue"),
      Line("Property: Items,CommaText"),

      Line("Received: set Edit2 Text=hello"),
      Line("command: set"),
      Line("set: Edit2"),
      Line("properties: Text=hello"),
      Line("properties[0]: Text=hello"),

      Line("Received: get Button3 Caption,Left,Top,Width,Height,Visible"),
      Line("command: get"),
      Line("get: Button3"),
      Line("properties: Caption,Left,Top,Width,Height,Visible"),
      Line("properties[0]: Caption"),
      Line("isPublishedProp"),
      Line("sl[i] Caption=Press me"),
      Line("properties[1]: Left"),
      Line("isPublishedProp"),
      Line("sl[i] Left=60"),
      Line("properties[2]: Top"),
      Line("isPublishedProp"),
      Line("sl[i] Top=50"),
      Line("properties[3]: Width"),
      Line("isPublishedProp"),
      Line("sl[i] Width=90"),
      Line("properties[4]: Height"),
      Line("isPublishedProp"),
      Line("sl[i] Height=30"),
      Line("properties[5]: Visible"),
      Line("isPublishedProp"),
      Line("sl[i] Visible=1"),

      Line("Received: get Edit2 Text"),
      Line("command: get"),
      Line("get: Edit2"),
      Line("properties: Text"),
      Line("properties[0]: Text"),
      Line("isPublishedProp"),
      Line("sl[i] Text=hello"),

      Line("Received: get Label1 caption"),
      Line("command: get"),
      Line("get: Label1"),
      Line("properties: caption"),
      Line("properties[0]: caption"),
      Line("isPublishedProp"),
      Line("sl[i] caption=Name:"),

      Line("Received: get ListBox4 Items.CommaText,ItemIndex"),
      Line("command: get"),
      Line("get: ListBox4"),
      Line("properties: Items.CommaText,ItemIndex"),
      Line("properties[0]: Items.CommaText"),
      Line("no Published"),
      Line("Property: Items,CommaText"),
      Line("sl[i] Items.CommaText=red,green,blue"),
      Line("properties[1]: ItemIndex"),
      Line("isPublishedProp"),
      Line("sl[i] ItemIndex=-1"),

      Line("Received: get Form1 Caption,Width,Height"),
      Line("command: get"),
      Line("get: Form1"),
      Line("properties: Caption,Width,Height"),
      Line("properties[0]: Caption"),
      Line("isPublishedProp"),
      Line("sl[i] Caption=Form1"),
      Line("properties[1]: Width"),
      Line("isPublishedProp"),
      Line("sl[i] Width=320"),
      Line("properties[2]: Height"),
      Line("isPublishedProp"),
      Line("sl[i] Height=240"),

      Line("Clicked on Button3"),

      Line("Received: destroy Label1 {}"),
      Line("command: destroy"),
      Line("destroy: Label1"),

      Line("Received: get Label1 Caption"),
      Line("command: get"),
      Line("get: Label1"),

      Line("Received: Set Button3 Left=10"),
      Line("command: Set"),

      Line("Received: create TPanel x"),
      Line("command: create"),
      Line("create: TPanel"),

      // The conversion error ends the instruction after its item line.
      Line("Received: set Button3 Left=abc"),
      Line("command: set"),
      Line("set: Button3"),
      Line("properties: Left=abc"),
      Line("properties[0]: Left=abc"),

      Line("Received: get Button3 Left"),
      Line("command: get"),
      Line("get: Button3"),
      Line("properties: Left"),
      Line("properties[0]: Left"),
      Line("isPublishedProp"),
      Line("sl[i] Left=60"),

      // A forced disconnect raises no disconnect event.
      Line("Received: quit"),
      Line("Server deactivated"),
  };

  // One copy serves all the checks below, so they speak of the same messages.
  const std::vector<std::string> messages = Server().Messages();
  // Limits the loop to indices that exist in both lists; a log that is too short or too long is
  // caught by the checks after it.
  const std::size_t common = std::min(messages.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    std::string mismatch = Mismatch(messages[i], expected[i]);
    if (!mismatch.empty()) {
      // Not fatal, so the count and the surplus messages are still reported after the first
      // mismatch.
      ADD_FAILURE() << "log message " << i << ": " << mismatch;
      break;  // later messages would only repeat the shift
    }
  }
  EXPECT_EQ(messages.size(), expected.size()) << "log messages; log: " << Printable(Server().LogText());
  // Names what the log has beyond the compared part. With a log that is too short the loop does
  // not run, and the count above tells of the gap.
  for (std::size_t i = common; i < messages.size(); ++i) ADD_FAILURE() << "unexpected log message " << Printable(messages[i]);

  const std::string log = Server().LogText();
  // The size is tested first because size() - 2 would wrap around on a log of fewer than two
  // bytes.
  EXPECT_TRUE(log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0) << "the log ends in CR LF";
}

}  // namespace
}  // namespace e2e
