// The property listing: one line per published property, in byte order of
// the names, with the value rendered by the property's kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StoredComponent.h"
#include "util/hood1.h"

namespace {

// A component of a catalogue class: the real control where the toolkit can
// construct one, otherwise a stand-in that reports the class and has no values.
class CatalogueInstances {
 public:
  // The owner keeps a reference to ownerClass_.Info, so ownerClass_ must stay declared before it:
  // it is then built first and destroyed last.
  CatalogueInstances() : ownerClass_("TOwner"), owner_(std::make_unique<TStoredComponent>(ownerClass_.Info)) {}

  // The returned component belongs to owner_. Callers must not delete it, and the reference is
  // valid only as long as this object lives.
  TComponent& Make(const std::string& className) {
    const TClassInfo& cls = ClassInfoOf(className);
    if (cls.Create) return *cls.Create(owner_.get());
    return *new TStoredComponent(cls, owner_.get());
  }

 private:
  TStoredClass ownerClass_;
  std::unique_ptr<TStoredComponent> owner_;  // destroys what it owns
};

std::vector<std::string> Listing(TComponent& component) {
  TStringList lines;
  ListComponentProperties(component, lines);
  return lines.Items();
}

// The part of a line before " = ".
std::string Head(const std::string& line) { return line.substr(0, line.find(" = ")); }

std::string Find(const std::vector<std::string>& lines, const std::string& head) {
  // Head cuts at the first " = ", so the comparison covers kind, name and type but not the value.
  // When nothing matches, the returned text names the missing head, which makes the failed
  // comparison readable.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return Head(l) == head; });
  return it == lines.end() ? "(no line " + head + ")" : *it;
}

}  // namespace

TEST(PropertyListing, OneLinePerPublishedProperty) {
  CatalogueInstances instances;
  const std::pair<std::string, size_t> cases[] = {
      {"TButton", 62}, {"TComboBox", 83}, {"TScrollBar", 51}, {"TCustomEdit", 15}, {"TGraphicControl", 15},
  };
  for (const auto& [cls, count] : cases) EXPECT_EQ(Listing(instances.Make(cls)).size(), count) << cls;
}

TEST(PropertyListing, EveryCatalogueControlListsWithoutError) {
  CatalogueInstances instances;
  for (const TClassInfo* control : CatalogueClasses()) {
    if (!control->IsControl || !control->Create) continue;
    const std::string& cls = control->ClassName;
    std::vector<std::string> lines;
    EXPECT_NO_THROW(lines = Listing(instances.Make(cls))) << cls;
    EXPECT_EQ(lines.size(), ClassInfoOf(cls).Props.size()) << cls;
  }
}

TEST(PropertyListing, LinesFollowTheByteOrderOfTheNames) {
  CatalogueInstances instances;
  for (const char* cls : {"TGroupBox", "TButton", "TEdit", "TCustomButton"}) {
    const std::vector<std::string> lines = Listing(instances.Make(cls));
    std::vector<std::string> names;
    // The name starts two characters after "] " is found and ends before the first colon. In
    // "[Event] OnClick: TNotifyEvent" these are found at 6 and 15, so 15 - 6 - 2 = 7 characters
    // are taken from position 8.
    for (const std::string& line : lines) names.push_back(line.substr(line.find("] ") + 2, line.find(':') - line.find("] ") - 2));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << cls;
  }
  const std::vector<std::string> groupBox = Listing(instances.Make("TGroupBox"));
  auto at = [&](const std::string& head) {
    return std::find_if(groupBox.begin(), groupBox.end(), [&](const std::string& l) { return Head(l) == head; }) -
           groupBox.begin();
  };
  // These pairs tell byte order from an order that ignores case. 'S' sorts before 's', so
  // AnchorSideTop precedes Anchors, and 'T' before 'n' puts OnUTF8KeyPress ahead of OnUnDock;
  // ignoring case would reverse both.
  EXPECT_EQ(at("[Property] AnchorSideTop: TAnchorSide") + 1, at("[Property] Anchors: TAnchors"));
  EXPECT_EQ(at("[Event] OnUTF8KeyPress: TUTF8KeyPressEvent") + 1, at("[Event] OnUnDock: TUnDockEvent"));
}

TEST(PropertyListing, EveryEventLineShowsItsTypeNameAsValue) {
  CatalogueInstances instances;
  for (const char* cls : {"TEdit", "TListBox", "TScrollBar", "TForm1"}) {
    const auto& props = ClassInfoOf(cls).Props;
    const auto events = std::count_if(props.begin(), props.end(), [](const TPropInfo* p) { return p->Kind == TTypeKind::tkMethod; });
    // Copying the table gives each property stored access, so even a class that cannot be
    // constructed is listed. No values are set, which shows that an event without a handler prints
    // its type name too.
    TStoredClass copy(std::string(cls) + "Copy");
    copy.CopyTable(ClassInfoOf(cls));
    TStoredComponent component(copy.Info);
    int eventLines = 0;
    for (const std::string& line : Listing(component)) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test.
      if (line.rfind("[Event] ", 0) != 0) continue;
      ++eventLines;
      const std::string type = line.substr(line.find(": ") + 2, line.find(" = ") - line.find(": ") - 2);
      EXPECT_EQ(line.substr(line.find(" = ") + 3), type) << line;
    }
    EXPECT_EQ(eventLines, events) << cls;
  }
  TStoredClass edit("TEditCopy");
  edit.CopyTable(ClassInfoOf("TEdit"));
  TStoredComponent component(edit.Info);
  EXPECT_EQ(Find(Listing(component), "[Event] OnChange: TNotifyEvent"), "[Event] OnChange: TNotifyEvent = TNotifyEvent");
}

TEST(PropertyListing, ValuesRenderByKind) {
  TStoredClass button("TButtonCopy");
  button.CopyTable(ClassInfoOf("TButton"));
  TStoredComponent component(button.Info);
  // Any object will do as the font, since only its address is printed; the button's class entry is
  // simply at hand.
  TStoredComponent font(button.Info);
  component.Values["Caption"] = std::string("Button1");
  component.Values["Left"] = int64_t{-7};
  component.Values["Visible"] = int64_t{1};
  component.Values["Tag"] = int64_t{0};
  component.Values["Hint"] = std::string();
  component.Values["Align"] = std::string("alNone");
  component.Values["Anchors"] = std::string("akLeft,akTop");
  // The pointer is stored as TObject*, and the expected text below makes the same cast before
  // converting the address to decimal. Enabled and PopupMenu get no value at all: the read then
  // returns a default TValue, which must print as 0 for both kinds.
  component.Values["Font"] = static_cast<TObject*>(&font);
  component.Values["OnClick"] = int64_t{1};  // an assigned handler shows the type name all the same
  const std::vector<std::string> lines = Listing(component);
  const std::pair<std::string, std::string> cases[] = {
      {"[Property] Caption: TTranslateString", "[Property] Caption: TTranslateString = Button1"},
      {"[Property] Left: LongInt", "[Property] Left: LongInt = -7"},
      {"[Property] Visible: Boolean", "[Property] Visible: Boolean = 1"},
      {"[Property] Enabled: Boolean", "[Property] Enabled: Boolean = 0"},
      {"[Property] Tag: Int64", "[Property] Tag: Int64 = 0"},
      {"[Property] Hint: TTranslateString", "[Property] Hint: TTranslateString = "},
      {"[Property] Align: TAlign", "[Property] Align: TAlign = alNone"},
      {"[Property] Anchors: TAnchors", "[Property] Anchors: TAnchors = akLeft,akTop"},
      {"[Property] Font: TFont", "[Property] Font: TFont = " +
                                     std::to_string(reinterpret_cast<uintptr_t>(static_cast<TObject*>(&font)))},
      {"[Property] PopupMenu: TPopupMenu", "[Property] PopupMenu: TPopupMenu = 0"},
      {"[Event] OnClick: TNotifyEvent", "[Event] OnClick: TNotifyEvent = TNotifyEvent"},
  };
  for (const auto& [head, line] : cases) EXPECT_EQ(Find(lines, head), line);
}

TEST(PropertyListing, AppendsWithoutClearingOrSorting) {
  TStoredClass cls("TSmall");
  cls.Add("Width", "LongInt", TTypeKind::tkInteger);
  cls.Add("Caption", "TTranslateString", TTypeKind::tkAString);
  TStoredComponent component(cls.Info);
  // The earlier line would sort after the new ones, as '[' comes before 'z'. Its staying first
  // shows that the list is only appended to.
  TStringList lines({"zzz earlier line"});
  ListComponentProperties(component, lines);
  // Neither property has a value: a string kind then prints nothing after " = ", an integer kind
  // prints 0. Caption precedes Width although it was added second.
  EXPECT_EQ(lines.Items(), (std::vector<std::string>{"zzz earlier line", "[Property] Caption: TTranslateString = ",
                                                     "[Property] Width: LongInt = 0"}));
}

TEST(PropertyListing, ATableIsInOrderAsItIsBuilt) {
  using Lines = std::vector<std::string>;
  TStoredClass cls("TGrowing");
  cls.Add("Beta", "LongInt", TTypeKind::tkInteger);
  cls.Add("Alpha", "LongInt", TTypeKind::tkInteger);
  TStoredComponent component(cls.Info);
  EXPECT_EQ(Listing(component), (Lines{"[Property] Alpha: LongInt = 0", "[Property] Beta: LongInt = 0"}));
  // Added after the table has already been listed once, so an order worked out at the first
  // listing and kept would miss it.
  cls.Add("Aa", "LongInt", TTypeKind::tkInteger);
  EXPECT_EQ(Listing(component), (Lines{"[Property] Aa: LongInt = 0", "[Property] Alpha: LongInt = 0",
                                       "[Property] Beta: LongInt = 0"}));
  // A class entry made where an earlier one was, with other properties.
  for (const auto& [first, second] : {std::pair{"Zoo", "Yak"}, std::pair{"Ant", "Bee"}}) {
    // Both turns use the same class name and the entry is gone after each turn, so an order
    // remembered by name or address would show the wrong properties. One pair is added in
    // descending order, the other in ascending.
    TStoredClass slot("TSlot");
    slot.Add(first, "LongInt", TTypeKind::tkInteger);
    slot.Add(second, "LongInt", TTypeKind::tkInteger);
    TStoredComponent instance(slot.Info);
    // The explicit std::string makes min and max compare the text; with the bare const char* they
    // would compare addresses.
    const std::string low = std::min<std::string>(first, second), high = std::max<std::string>(first, second);
    EXPECT_EQ(Listing(instance), (Lines{"[Property] " + low + ": LongInt = 0", "[Property] " + high + ": LongInt = 0"}));
  }
}

TEST(PropertyListing, AnErrorPassesAndTheLinesSoFarStay) {
  TStoredClass cls("TOddOne");
  cls.Add("Zeta", "LongInt", TTypeKind::tkInteger);
  // In name order this property stands between the other two. Alpha is therefore listed before the
  // error, and Zeta, although added first, is never reached.
  cls.Add("Bounds", "TRect", TTypeKind::tkRecord);
  cls.Add("Alpha", "LongInt", TTypeKind::tkInteger);
  TStoredComponent component(cls.Info);
  TStringList lines({"before"});
  try {
    ListComponentProperties(component, lines);
    FAIL() << "nothing raised";
  } catch (const EPropertyConvertError& e) {
    // The message carries the name of the type, not that of the property.
    EXPECT_EQ(e.Message(), "Invalid Property Type: TRect");
  }
  EXPECT_EQ(lines.Items(), (std::vector<std::string>{"before", "[Property] Alpha: LongInt = 0"}));
}

// With the real controls: the values of a widget that has just been named.
TEST(PropertyListing, NewWidgetsShowTheirNamedText) {
  if (!ClassInfoOf("TButton").Create) GTEST_SKIP() << "the toolkit constructs no controls yet";
  CatalogueInstances instances;
  TComponent& button = instances.Make("TButton");
  // Only the name is set, yet Caption is expected to show it as well: a new widget takes its name
  // as its text.
  button.SetName("Button1");
  const std::vector<std::string> lines = Listing(button);
  EXPECT_EQ(Find(lines, "[Property] Caption: TTranslateString"), "[Property] Caption: TTranslateString = Button1");
  EXPECT_EQ(Find(lines, "[Property] Name: AnsiString"), "[Property] Name: AnsiString = Button1");
  EXPECT_EQ(Find(lines, "[Property] Hint: TTranslateString"), "[Property] Hint: TTranslateString = ");
  EXPECT_EQ(Find(lines, "[Property] Tag: Int64"), "[Property] Tag: Int64 = 0");
  EXPECT_EQ(Find(lines, "[Event] OnClick: TNotifyEvent"), "[Event] OnClick: TNotifyEvent = TNotifyEvent");

  TComponent& memo = instances.Make("TMemo");
  memo.SetName("Memo1");
  const std::string linesLine = Find(Listing(memo), "[Property] Lines: TStrings");
  // If the line is missing, find gives npos, and npos + 3 wraps round to 2. The value is then part
  // of the "(no line" text and fails the digit check below.
  const std::string value = linesLine.substr(linesLine.find(" = ") + 3);
  ASSERT_FALSE(value.empty());
  // The address differs from run to run, so only its form is checked: decimal digits, and not the
  // 0 of an absent object.
  EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) << linesLine;
  EXPECT_NE(value, "0");
}

// A long value is cut in its line as every log line cuts a value it repeats:
// its first 4,096 bytes, then its size. Shorter values and the other lines
// stay whole.
TEST(PropertyListing, ALongValueKeepsItsFirst4096BytesAndItsSize) {
  TStoredClass cls("TLongValues");
  cls.Add("Caption", "TTranslateString", TTypeKind::tkAString);
  cls.Add("Hint", "TTranslateString", TTypeKind::tkAString);
  cls.Add("Text", "TTranslateString", TTypeKind::tkAString);
  TStoredComponent component(cls.Info);
  // Exactly 4,096 bytes is still within the limit and must stay whole.
  component.Values["Caption"] = std::string(4096, 'c');
  // The last character takes two bytes, making 4,097 in all. A cut at 4,096 would split it, so the
  // expected line stops at 4,095 bytes, before the character, and still reports the full size.
  component.Values["Hint"] = std::string(4095, 'h') + "\xc3\xa9";
  component.Values["Text"] = std::string("short");
  EXPECT_EQ(Listing(component), (std::vector<std::string>{
                                    "[Property] Caption: TTranslateString = " + std::string(4096, 'c'),
                                    "[Property] Hint: TTranslateString = " + std::string(4095, 'h') + "... (4097 bytes)",
                                    "[Property] Text: TTranslateString = short",
                                }));
}
