// Finding, enumerating, reading, writing and rendering published properties,
// on class entries the tests build with known values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StoredComponent.h"
#include "toolkit/runtime/TypInfo.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<const TPropInfo*>& list) {
  std::vector<std::string> names;
  for (const TPropInfo* prop : list) names.push_back(prop->Name);
  return names;
}

// The empty set of kinds means no filter, and the final true asks for sorted order.
std::vector<std::string> SortedNames(const TClassInfo& cls) {
  std::vector<const TPropInfo*> list;
  GetPropList(cls, {}, &list, true);
  return NamesOf(list);
}

template <typename Error>
std::string MessageOf(const std::function<void()>& action) {
  // Only Error and types derived from it are caught; a different exception leaves the helper and
  // fails the test. When nothing is thrown the fixed text comes back, so the comparison with the
  // expected message fails and says why.
  try {
    action();
  } catch (const Error& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace

// Lookups are compared by the address of the descriptor, since the two colour entries differ in
// owner and type but match in name once case is ignored. The references returned by Add must
// therefore stay valid while more properties are added.
TEST(PropertyLookup, OwnClassFirstThenUpTheChain) {
  TStoredClass parent("TParent");
  const TPropInfo& parentColor = parent.Add("Color", "LongInt", TTypeKind::tkInteger);
  const TPropInfo& parentOnly = parent.Add("Depth", "LongInt", TTypeKind::tkInteger);
  // The child refers to the parent's entry, so the parent is declared first and is destroyed last.
  TStoredClass child("TChild", &parent.Info);
  const TPropInfo& childColor = child.Add("COLOR", "TGraphicsColor", TTypeKind::tkInteger);
  TStoredComponent instance(child.Info);

  // The child's "COLOR" hides the parent's "Color" although they are spelled differently, because
  // names are matched without regard to case at each level before the search moves up.
  EXPECT_EQ(GetPropInfo(instance, "color"), &childColor);
  EXPECT_EQ(GetPropInfo(instance, "Depth"), &parentOnly);
  EXPECT_EQ(GetPropInfo(parent.Info, "Color"), &parentColor);
  EXPECT_EQ(GetPropInfo(instance, "Width"), nullptr);
}

TEST(PropertyLookup, OnlyAsciiLettersFold) {
  TStoredClass cls("TFolding");
  cls.Add("Caption_1", "AnsiString", TTypeKind::tkAString);
  cls.Add("N\xC3\xA4me", "AnsiString", TTypeKind::tkAString);  // a byte above 127 compares as it is
  TStoredComponent instance(cls.Info);
  struct Case {
    std::string name;
    bool found;
  };
  // The bytes C3 A4 are "ä" in UTF-8 and C3 84 are "Ä". The letters around them may change case,
  // but the accented letter has to match byte for byte. A trailing space or a missing underscore
  // also prevents a match.
  const Case cases[] = {{"caption_1", true},       {"CAPTION_1", true}, {"Caption_1 ", false}, {"Caption1", false},
                        {"n\xC3\xA4ME", true},     {"N\xC3\x84me", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(GetPropInfo(instance, c.name) != nullptr, c.found) << c.name;
}

TEST(PropertyLookup, RequestedNameIsCutTo255Bytes) {
  const std::string long255(255, 'P');
  TStoredClass cls("TLongNames");
  const TPropInfo& prop = cls.Add(long255, "LongInt", TTypeKind::tkInteger);
  TStoredComponent instance(cls.Info);
  EXPECT_EQ(GetPropInfo(instance, long255), &prop);
  // The request is cut to its first 255 bytes before comparing, and what remains is exactly the
  // property's name.
  EXPECT_EQ(GetPropInfo(instance, long255 + "whatever follows"), &prop);
  // Cutting is not prefix matching: 254 of the 255 letters find nothing.
  EXPECT_EQ(GetPropInfo(instance, long255.substr(0, 254)), nullptr);
  // A catalogue name followed by enough bytes to pass 255 still does not match.
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TButton"), "Caption" + std::string(300, ' ')), nullptr);
}

TEST(PropertyLookup, DescriptorsPushedWithoutTheIndexAreStillFound) {
  TPropInfo width;
  width.Name = "Width";
  width.TypeName = "LongInt";
  width.Kind = TTypeKind::tkInteger;
  TClassInfo cls;
  cls.ClassName = "THandMade";
  // Pushed straight into Props, bypassing the Add used in the other tests. FindOwnProp must find
  // such a descriptor as well, still ignoring case. The entry holds a pointer, so the descriptor
  // has to outlive it; being declared first, it does.
  cls.Props.push_back(&width);
  EXPECT_EQ(cls.FindOwnProp("WIDTH"), &width);
  EXPECT_EQ(cls.FindOwnProp("Height"), nullptr);
}

TEST(PropertyLookup, FindRaisesForAnUnknownName) {
  TStoredComponent instance(ClassInfoOf("TButton"));
  // FindPropInfo and GetPropInfo share the matching rules and differ in failure: the first raises,
  // the second returns null. GetPropValue by name raises the same error for a property the class
  // lacks.
  EXPECT_EQ(&FindPropInfo(instance, "left"), GetPropInfo(instance, "Left"));
  EXPECT_EQ(MessageOf<EPropertyError>([&] { FindPropInfo(instance, "Foo"); }), "Unknown property: \"Foo\"");
  EXPECT_EQ(MessageOf<EPropertyError>([&] { GetPropValue(instance, "Items"); }), "Unknown property: \"Items\"");
}

TEST(PropertyList, CountsWithoutAListAndFiltersByKind) {
  const TClassInfo& button = ClassInfoOf("TButton");
  // With a null list the function only counts. The totals in this test are tied to the catalogue's
  // TButton entry and have to be updated when its properties change.
  EXPECT_EQ(GetPropList(button, {}, nullptr, true), 62);
  EXPECT_EQ(GetPropList(button, {TTypeKind::tkMethod}, nullptr, false), 22);
  EXPECT_EQ(GetPropList(button, {TTypeKind::tkAString}, nullptr, false), 4);  // Caption HelpKeyword Hint Name
  std::vector<const TPropInfo*> list = {nullptr, nullptr};  // whatever it held is replaced
  // Several kinds in the set are joined: a property is listed when it has either kind. A size of
  // exactly 20 also shows that the two null pointers are gone and the list wasn't appended to.
  EXPECT_EQ(GetPropList(button, {TTypeKind::tkInteger, TTypeKind::tkBool}, &list, false), 20);
  ASSERT_EQ(list.size(), 20u);
  for (const TPropInfo* prop : list)
    EXPECT_TRUE(prop->Kind == TTypeKind::tkInteger || prop->Kind == TTypeKind::tkBool) << prop->Name;
  // A result of 0 still clears the list, which held twenty entries from the call above.
  EXPECT_EQ(GetPropList(ClassInfoOf("TPersistent"), {}, &list, true), 0);
  EXPECT_TRUE(list.empty());
}

TEST(PropertyList, SortsByBytesWithoutFolding) {
  TStoredClass cls("TOrder");
  for (const char* name : {"b", "Ba", "B", "a", "AB", "A", "_x", "Z9", "Z10"}) cls.Add(name, "LongInt", TTypeKind::tkInteger);
  // Byte values put capitals first, then the underscore (0x5F), then small letters. Digits are
  // compared one by one and not as numbers, so "Z10" precedes "Z9", and a name comes before a
  // longer one that starts with it.
  EXPECT_EQ(SortedNames(cls.Info), (std::vector<std::string>{"A", "AB", "B", "Ba", "Z10", "Z9", "_x", "a", "b"}));
}

// Of two equal names the one added later comes first in the sorted list, the reverse of what a
// stable sort would give. The descriptors' addresses tell them apart; "Other" takes position 0.
TEST(PropertyList, EqualNamesLandBeforeTheEarlierOne) {
  TStoredClass cls("TTwins");
  const TPropInfo& first = cls.Add("Same", "LongInt", TTypeKind::tkInteger);
  cls.Add("Other", "LongInt", TTypeKind::tkInteger);
  const TPropInfo& second = cls.Add("Same", "AnsiString", TTypeKind::tkAString);
  std::vector<const TPropInfo*> list;
  GetPropList(cls.Info, {}, &list, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], &second);
  EXPECT_EQ(list[2], &first);
}

// The view the class entry keeps as it is built is the sorted list.
TEST(PropertyList, TheSortedViewOfEveryEntryIsTheSortedList) {
  // Has "Same" twice, so the rule for equal names is exercised whatever the catalogue contains.
  TStoredClass twins("TTwins");
  for (const char* name : {"Same", "b", "Same", "B", "a"}) twins.Add(name, "LongInt", TTypeKind::tkInteger);
  std::vector<const TClassInfo*> classes = CatalogueClasses();
  classes.push_back(&twins.Info);
  for (const TClassInfo* cls : classes) {
    std::vector<const TPropInfo*> list;
    GetPropList(*cls, {}, &list, true);
    // Compares pointers, not names, so equal names in a different order would also fail. Code that
    // changes how either list is ordered must change the other with it.
    EXPECT_EQ(cls->SortedProps, list) << cls->ClassName;
  }
}

TEST(PropertyList, CatalogueTablesSortAsTheirNamesDo) {
  for (const TClassInfo* cls : CatalogueClasses()) {
    std::vector<std::string> expected;
    for (const TPropInfo* prop : cls->Props) expected.push_back(prop->Name);
    // std::string compares by unsigned byte value, which makes this an independent statement of
    // the expected order. Only names are compared, so the order among equal ones is left to the
    // tests above.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(*cls), expected) << cls->ClassName;
  }
  const std::vector<std::string> groupBox = SortedNames(ClassInfoOf("TGroupBox"));
  auto at = [&](const std::string& n) { return std::find(groupBox.begin(), groupBox.end(), n) - groupBox.begin(); };
  // Two neighbours whose order would be reversed if case were ignored: "S" sorts before "s" here,
  // though folded "anchors" is a prefix of "anchorsidetop" and would come first. In the second
  // pair "T" precedes "n" only because it is a capital.
  EXPECT_EQ(at("AnchorSideTop") + 1, at("Anchors"));
  EXPECT_EQ(at("OnUTF8KeyPress") + 1, at("OnUnDock"));
}

TEST(PropertyAccess, ReadsAndWritesGoThroughTheDescriptor) {
  TStoredClass cls("TAccess");
  const TPropInfo& left = cls.Add("Left", "LongInt", TTypeKind::tkInteger);
  const TPropInfo& caption = cls.Add("Caption", "TTranslateString", TTypeKind::tkAString);
  const TPropInfo& items = cls.Add("Items", "TStrings", TTypeKind::tkClass);
  TStoredComponent instance(cls.Info);
  // Serves only as an object to point at; the property has to give back this very address.
  TStoredComponent held(cls.Info);

  SetOrdProp(instance, left, -12);
  SetStrProp(instance, caption, "Press me");
  SetObjectProp(instance, items, &held);
  EXPECT_EQ(GetOrdProp(instance, left), -12);
  EXPECT_EQ(GetStrProp(instance, caption), "Press me");
  EXPECT_EQ(GetObjectProp(instance, items), &held);
  // One for each of the three writes; the reads in between add nothing.
  EXPECT_EQ(instance.Writes, 3);
}

TEST(PropertyAccess, OrdinalsNarrowToTheWidthOfTheirType) {
  struct Case {
    std::string typeName;
    TTypeKind kind;
    int64_t written, stored;
  };
  // The type's name decides the width, as LongInt, Byte and TTabOrder share one kind. Values
  // outside it wrap and are not clamped: 300 - 256 = 44 for a Byte, 70000 - 65536 = 4464 for
  // TTabOrder, -32769 + 65536 = 32767 for the signed 16-bit TCursor. 0x1FF000000 keeps its low 32
  // bits, 0xFF000000, which read as signed are -16777216.
  const Case cases[] = {
      {"LongInt", TTypeKind::tkInteger, 4294967295LL, -1},
      {"LongInt", TTypeKind::tkInteger, -2147483648LL, -2147483648LL},
      {"TGraphicsColor", TTypeKind::tkInteger, 0x1FF000000LL, -16777216},
      {"Byte", TTypeKind::tkInteger, 300, 44},
      {"Byte", TTypeKind::tkInteger, -1, 255},
      {"TTabOrder", TTypeKind::tkInteger, 70000, 4464},
      {"TCursor", TTypeKind::tkInteger, -32769, 32767},
      {"TScrollBarInc", TTypeKind::tkInteger, -1, 65535},
      {"Boolean", TTypeKind::tkBool, 1, 1},
      {"Boolean", TTypeKind::tkBool, 256, 0},
      {"Char", TTypeKind::tkChar, 321, 65},
      {"Int64", TTypeKind::tkInt64, INT64_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    TStoredClass cls("TWidths");
    const TPropInfo& prop = cls.Add("Value", c.typeName, c.kind);
    TStoredComponent instance(cls.Info);
    SetOrdProp(instance, prop, c.written);
    EXPECT_EQ(GetOrdProp(instance, prop), c.stored) << c.typeName << " " << c.written;
  }
}

TEST(PropertyAccess, WithoutAccessReadsAreNeutralAndWritesIgnored) {
  TStoredClass cls("TNoAccess");
  // The final false creates the property without access. It can still be found and listed, but
  // writing does nothing and reading gives 0, an empty string or null according to the kind.
  const TPropInfo& left = cls.Add("Left", "LongInt", TTypeKind::tkInteger, false);
  const TPropInfo& caption = cls.Add("Caption", "TTranslateString", TTypeKind::tkAString, false);
  const TPropInfo& font = cls.Add("Font", "TFont", TTypeKind::tkClass, false);
  TStoredComponent instance(cls.Info);
  EXPECT_NO_THROW(SetOrdProp(instance, left, 5));
  EXPECT_NO_THROW(SetStrProp(instance, caption, "x"));
  EXPECT_NO_THROW(SetObjectProp(instance, font, &instance));
  EXPECT_EQ(GetOrdProp(instance, left), 0);
  EXPECT_EQ(GetStrProp(instance, caption), "");
  EXPECT_EQ(GetObjectProp(instance, font), nullptr);
  EXPECT_EQ(GetPropValue(instance, "Left"), "0");
  EXPECT_EQ(GetPropValue(instance, "Caption"), "");
  // A null object is rendered as "0", the same text as a zero ordinal.
  EXPECT_EQ(GetPropValue(instance, "Font"), "0");
}

TEST(PropertyValueText, RendersEachKind) {
  TStoredClass cls("TKinds");
  TStoredComponent held(cls.Info);
  struct Case {
    std::string typeName;
    TTypeKind kind;
    TValue value;
    std::string text;
  };
  // A Char is rendered as its code, so 42 gives "42" and not a star. QWord reads the stored bits
  // as unsigned, which turns -1 into 2^64 - 1. An object is shown as its address in decimal, and a
  // method as the name of its type whether or not a handler is assigned.
  const Case cases[] = {
      {"LongInt", TTypeKind::tkInteger, int64_t{-42}, "-42"},
      {"LongInt", TTypeKind::tkInteger, int64_t{0}, "0"},
      {"Boolean", TTypeKind::tkBool, int64_t{1}, "1"},
      {"Boolean", TTypeKind::tkBool, int64_t{0}, "0"},
      {"Char", TTypeKind::tkChar, int64_t{42}, "42"},
      {"Char", TTypeKind::tkChar, int64_t{0}, "0"},
      {"Int64", TTypeKind::tkInt64, int64_t{-9000000000LL}, "-9000000000"},
      {"QWord", TTypeKind::tkQWord, int64_t{-1}, "18446744073709551615"},
      {"TAlign", TTypeKind::tkEnumeration, std::string("alNone"), "alNone"},
      {"TAnchors", TTypeKind::tkSet, std::string("akLeft,akTop"), "akLeft,akTop"},
      {"TAnchors", TTypeKind::tkSet, std::string(), ""},
      {"AnsiString", TTypeKind::tkAString, std::string("a, \"b\""), "a, \"b\""},
      {"ShortString", TTypeKind::tkSString, std::string("short"), "short"},
      {"UnicodeString", TTypeKind::tkUString, std::string("\xC3\xA4"), "\xC3\xA4"},
      {"TFont", TTypeKind::tkClass, static_cast<TObject*>(nullptr), "0"},
      {"TFont", TTypeKind::tkClass, static_cast<TObject*>(&held),
       std::to_string(reinterpret_cast<uintptr_t>(static_cast<TObject*>(&held)))},
      {"TNotifyEvent", TTypeKind::tkMethod, int64_t{0}, "TNotifyEvent"},
      {"TKeyEvent", TTypeKind::tkMethod, std::string("assigned"), "TKeyEvent"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The class entry is shared and grows by one property per case, so each needs a name of its
    // own.
    const std::string name = "P" + std::to_string(i++);
    cls.Add(name, c.typeName, c.kind);
    TStoredComponent instance(cls.Info);
    // Stored directly and not through a setter, so the text depends only on rendering and no
    // narrowing on the way in can affect it.
    instance.Values[name] = c.value;
    EXPECT_EQ(GetPropValue(instance, name), c.text) << c.typeName;
  }
}

TEST(PropertyValueText, KindsWithoutTextRaise) {
  struct Case {
    std::string typeName;
    TTypeKind kind;
  };
  const Case cases[] = {{"TRect", TTypeKind::tkRecord},        {"TIntArray", TTypeKind::tkArray},
                        {"IUnknown", TTypeKind::tkInterface},  {"TBytes", TTypeKind::tkDynArray},
                        {"TProc", TTypeKind::tkProcVar},       {"TClass", TTypeKind::tkClassRef},
                        {"Pointer", TTypeKind::tkPointer},     {"TOldObject", TTypeKind::tkObject},
                        {"Mystery", TTypeKind::tkUnknown}};
  for (const Case& c : cases) {
    TStoredClass cls("TOdd");
    cls.Add("Odd", c.typeName, c.kind);
    TStoredComponent instance(cls.Info);
    // "odd" finds "Odd" because case is ignored, so the error comes from the kind and not from the
    // lookup. It is also a different exception type from the one for unknown names, and its
    // message gives the property's type, not its name.
    EXPECT_EQ(MessageOf<EPropertyConvertError>([&] { GetPropValue(instance, "odd"); }),
              "Invalid Property Type: " + c.typeName);
  }
}
