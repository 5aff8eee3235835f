// The class entries and their property tables, checked against the published
// lists (CatalogueText.h), which the test parses on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CatalogueText.h"
#include "support/RequiredClasses.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/TypInfo.h"

namespace {

using catalogue_text::Groups;

// Returns the names in the order of the list, as strings of their own. Each pointer is
// dereferenced without a test, so the list must hold no null entry.
std::vector<std::string> NamesOf(const std::vector<const TClassInfo*>& classes) {
  std::vector<std::string> names;
  for (const TClassInfo* cls : classes) names.push_back(cls->ClassName);
  return names;
}

// The catalogue's classes by what they are: the plain controls of the
// ancestor classes, the component bases, and every class.
const std::vector<std::string> kAncestorControlClasses = [] {
  // This runs while the globals are initialized, before main, so CatalogueClasses() and
  // StartUpClasses() must already work at that point. Ancestors are the controls with Create set
  // that remain once the start-up widgets are left out.
  std::vector<const TClassInfo*> ancestors;
  const auto& widgets = StartUpClasses();
  // The search compares pointers, not names, so a widget is recognized only if both lists point to
  // the same TClassInfo object. A copy would land among the ancestors and be expected to publish
  // 15 properties.
  for (const TClassInfo* cls : CatalogueClasses())
    if (cls->IsControl && cls->Create && std::find(widgets.begin(), widgets.end(), cls) == widgets.end())
      ancestors.push_back(cls);
  return NamesOf(ancestors);
}();
const std::vector<std::string> kBases = [] {
  std::vector<const TClassInfo*> bases;
  // The IsControl flag alone decides. A new class without it joins the bases with no change here,
  // and OnlyTheThreeBasesAreNotControls then expects its Create to be empty.
  for (const TClassInfo* cls : CatalogueClasses())
    if (!cls->IsControl) bases.push_back(cls);
  return NamesOf(bases);
}();

// The list is built anew on each call. The tests loop over the returned temporary directly, which
// a range-for keeps alive until the loop ends.
std::vector<std::string> AllCatalogueClasses() { return NamesOf(CatalogueClasses()); }

// What the protocol can do with a property, from its kind alone.
std::string AccessClassOf(const TPropInfo& prop) {
  // The words returned are the group words of the published lists, so they must match those
  // spellings exactly. Enumerations, sets, characters and 64-bit integers fall to the default:
  // Tag, a tkInt64, gives "none", not "integer".
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkBool:
      return "integer";
    case TTypeKind::tkAString:
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
      return "text";
    case TTypeKind::tkClass:
      // A class-typed property is a "list" only when its value class is TStrings, as for
      // TMemo.Lines. TButton.Font, with the value class TFont, gives "none".
      return prop.ValueClass == "TStrings" ? "list" : "none";
    case TTypeKind::tkMethod:
      return "events";
    default:
      return "none";
  }
}

// "group:Name" for every descriptor, sorted, so two tables compare as sets.
std::vector<std::string> Described(const TClassInfo& cls) {
  std::vector<std::string> out;
  // The access class is part of the string, so a property with the right name but the wrong kind
  // still makes the comparison fail. Duplicates stay in the list and make it differ too.
  for (const TPropInfo* prop : cls.Props) out.push_back(AccessClassOf(*prop) + ":" + prop->Name);
  std::sort(out.begin(), out.end());
  return out;
}

// Merges the parts into one list of the same "group:Name" form that Described() gives. A group
// found in several parts contributes from each of them: the shared block has 10 integer names and
// the TScrollBar additions 10 more, so 20 "integer:" entries come out.
std::vector<std::string> Listed(const std::vector<Groups>& parts) {
  std::vector<std::string> out;
  for (const Groups& groups : parts)
    for (const auto& [group, names] : groups)
      for (const std::string& name : names) out.push_back(group + ":" + name);
  // The map yields names group by group and part by part, so the sort is what makes the result
  // comparable with Described().
  std::sort(out.begin(), out.end());
  return out;
}

TTypeKind KindOfWord(const std::string& word) {
  // The keys are the kind words that start the dictionary's lines, inner blanks included. Text has
  // one word, "long string", so a listed text property must be tkAString, although AccessClassOf()
  // would also take the two other string kinds as text.
  static const std::map<std::string, TTypeKind> kinds = {
      {"integer", TTypeKind::tkInteger},     {"boolean", TTypeKind::tkBool},   {"long string", TTypeKind::tkAString},
      {"class", TTypeKind::tkClass},         {"enumeration", TTypeKind::tkEnumeration},
      {"set", TTypeKind::tkSet},             {"character", TTypeKind::tkChar}, {"64-bit integer", TTypeKind::tkInt64},
      {"method", TTypeKind::tkMethod}};
  // An unknown word makes at() throw std::out_of_range, so a new kind in the dictionary text fails
  // the test until it is added to the map.
  return kinds.at(word);
}

}  // namespace

TEST(CatalogueTables, EveryTableHasItsSize) {
  // The sizes are written out by hand and not taken from the published text, so a name dropped
  // from both the code's table and the text still shows up here.
  struct Case {
    std::string cls;
    size_t size;
  };
  std::vector<Case> cases = {{"TScrollBar", 51}, {"TGroupBox", 70},   {"TComboBox", 83},   {"TListBox", 75},
                             {"TEdit", 76},      {"TMemo", 69},       {"TStaticText", 56}, {"TButton", 62},
                             {"TCheckBox", 66},  {"TToggleBox", 55},  {"TRadioButton", 61}, {"TLabel", 59},
                             {"TForm1", 100},    {"TComponent", 2},   {"TLCLComponent", 2}, {"TPersistent", 0}};
  // The ancestors are taken from the catalogue itself, so a newly added ancestor control is held
  // to 15 properties as well.
  for (const std::string& ancestor : kAncestorControlClasses) cases.push_back({ancestor, 15});
  for (const Case& c : cases) EXPECT_EQ(ClassInfoOf(c.cls).Props.size(), c.size) << c.cls;
}

TEST(CatalogueTables, WidgetClassesPublishTheSharedBlockPlusTheirAdditions) {
  // The shared block is parsed once and joined to the additions of each listed class. It has 30
  // names, so TScrollBar with 21 additions must reach the 51 in its heading.
  const Groups shared = catalogue_text::ParseGroupLines(catalogue_text::kShared);
  const auto listed = catalogue_text::ParseAdditions();
  for (const auto& entry : listed) {
    SCOPED_TRACE(entry.Name);
    // The check runs from the list to the required classes only: a listed class must be required,
    // while a required class may be absent from the list.
    EXPECT_NE(std::find(required::kWidgetClasses.begin(), required::kWidgetClasses.end(), entry.Name),
              required::kWidgetClasses.end())
        << "a published list of a class the server need not have";
    const TClassInfo& cls = ClassInfoOf(entry.Name);
    // The size comes from the number in the heading and the next check from the names themselves,
    // so a wrong count in the text shows up apart from a wrong name.
    EXPECT_EQ(cls.Props.size(), static_cast<size_t>(entry.Size));
    EXPECT_EQ(Described(cls), Listed({shared, entry.Additions}));
  }
}

TEST(CatalogueTables, AncestorControlClassesPublishTheFifteen) {
  // The ancestor text is a single run of segments without a leading dash, so it goes through
  // ParseSegments() and not ParseGroupLines().
  const std::vector<std::string> expected = Listed({catalogue_text::ParseSegments(catalogue_text::kAncestor)});
  // Guards the expectation itself: 6 integer, 3 text and 6 none names. If the text parsed to
  // another count, comparing the classes with it would prove nothing, so the test stops here.
  ASSERT_EQ(expected.size(), 15u);
  for (const std::string& name : kAncestorControlClasses) EXPECT_EQ(Described(ClassInfoOf(name)), expected) << name;
}

TEST(CatalogueTables, ComponentBasesPublishNameAndTag) {
  // Described() returns sorted strings, so this list has to be in sorted order too: "none:Tag"
  // comes before "text:Name".
  const std::vector<std::string> expected = {"none:Tag", "text:Name"};
  EXPECT_EQ(Described(ClassInfoOf("TComponent")), expected);
  EXPECT_EQ(Described(ClassInfoOf("TLCLComponent")), expected);
  EXPECT_TRUE(ClassInfoOf("TPersistent").Props.empty());
}

TEST(CatalogueTables, MainWindowPublishesItsHundred) {
  // The group sizes are checked before the names: 24 + 7 + 30 + 39 gives the hundred. They are
  // needed here because ParseGroupLines() drops the counts given in the text.
  const Groups form = catalogue_text::ParseGroupLines(catalogue_text::kForm1);
  EXPECT_EQ(form.at("integer").size(), 24u);
  EXPECT_EQ(form.at("text").size(), 7u);
  // The text does have a line for lists, but it holds no backticked name, so the parser creates no
  // such key. The "none" looked up next is the access class, not the word on that line.
  EXPECT_EQ(form.count("list"), 0u);
  EXPECT_EQ(form.at("none").size(), 30u);
  EXPECT_EQ(form.at("events").size(), 39u);
  EXPECT_EQ(Described(ClassInfoOf("TForm1")), Listed({form}));
}

TEST(CatalogueTables, NoTableNamesAPropertyTwice) {
  for (const std::string& name : AllCatalogueClasses()) {
    // Names are folded because GetPropInfo() ignores ASCII case. BidiMode and BiDiMode both become
    // BIDIMODE, so a table with both fails here: insert() reports false in second for the later
    // one.
    std::set<std::string> folded;
    for (const TPropInfo* prop : ClassInfoOf(name).Props)
      EXPECT_TRUE(folded.insert(UpperAscii(prop->Name)).second) << name << "." << prop->Name;
  }
}

// Names whose type depends on the class; every other class that has the name uses the default.
TEST(CatalogueTypes, EveryDescriptorHasTheTypeAndKindOfTheDictionary) {
  const catalogue_text::Dictionary dictionary = catalogue_text::ParseDictionary();
  // Position and Style appear here for both of the listed classes that publish them, so they need
  // no default. Alignment and BorderStyle appear only where the class departs from the default
  // below.
  const std::map<std::pair<std::string, std::string>, std::string> exceptions = {
      {{"TCheckBox", "Alignment"}, "TLeftRight"},       {{"TRadioButton", "Alignment"}, "TLeftRight"},
      {{"TStaticText", "BorderStyle"}, "TStaticBorderStyle"}, {{"TForm1", "BorderStyle"}, "TFormBorderStyle"},
      {{"TScrollBar", "Position"}, "LongInt"},          {{"TForm1", "Position"}, "TPosition"},
      {{"TComboBox", "Style"}, "TComboBoxStyle"},       {{"TListBox", "Style"}, "TListBoxStyle"}};
  // A name with several types in the dictionary needs an entry here or in the exceptions for its
  // class. With neither, at() throws and the test fails, which is how a new ambiguous property is
  // noticed.
  const std::map<std::string, std::string> defaults = {{"Alignment", "TAlignment"}, {"BorderStyle", "TBorderStyle"}};
  // The dictionary is that of the published lists: a widget class they do
  // not list (one added since) is held to its own declaration instead.
  std::set<std::string> unlisted;
  // Starts from the start-up widgets and removes the listed ones, so what remains is skipped
  // below. Ancestors and bases that are not start-up widgets never enter the set and are therefore
  // still checked.
  for (const TClassInfo* widget : StartUpClasses()) unlisted.insert(widget->ClassName);
  for (const auto& entry : catalogue_text::ParseAdditions()) unlisted.erase(entry.Name);
  for (const std::string& cls : AllCatalogueClasses()) {
    if (unlisted.count(cls)) continue;
    for (const TPropInfo* prop : ClassInfoOf(cls).Props) {
      SCOPED_TRACE(cls + "." + prop->Name);
      // The lookup is case-sensitive, so ParentBidiMode and ParentBiDiMode each need their own
      // dictionary entry. A fatal failure ends the whole test, leaving later classes unchecked.
      ASSERT_TRUE(dictionary.count(prop->Name));
      const auto& candidates = dictionary.at(prop->Name);
      std::string wanted = candidates.front().TypeName;
      // With one candidate its type is taken as it stands. With more, the class decides:
      // TCheckBox.Alignment finds its exception and wants TLeftRight, while TMemo.Alignment finds
      // none and wants TAlignment.
      if (candidates.size() > 1) {
        auto exception = exceptions.find({cls, prop->Name});
        wanted = exception != exceptions.end() ? exception->second : defaults.at(prop->Name);
      }
      auto match = std::find_if(candidates.begin(), candidates.end(),
                                [&](const catalogue_text::ListedType& t) { return t.TypeName == wanted; });
      // The wanted name may come from the hand-written tables above, so it has to be confirmed
      // among the candidates before match is dereferenced.
      ASSERT_NE(match, candidates.end());
      EXPECT_EQ(prop->TypeName, match->TypeName);
      EXPECT_EQ(prop->Kind, KindOfWord(match->Kind));
      // ValueClass repeats the type name for class properties and is empty for other kinds, so
      // code may read it without testing the kind first.
      EXPECT_EQ(prop->ValueClass, prop->Kind == TTypeKind::tkClass ? prop->TypeName : "");
    }
  }
}

TEST(CatalogueTypes, RepresentativePropertiesAndEveryException) {
  struct Case {
    std::string cls, prop, typeName;
    TTypeKind kind;
  };
  // These rows are written by hand and bypass the dictionary parser, so a parsing slip cannot hide
  // a wrong type. They cover the class-dependent names, and at least one property of each kind
  // KindOfWord() knows.
  const Case cases[] = {
      {"TEdit", "Alignment", "TAlignment", TTypeKind::tkEnumeration},
      {"TMemo", "Alignment", "TAlignment", TTypeKind::tkEnumeration},
      {"TLabel", "Alignment", "TAlignment", TTypeKind::tkEnumeration},
      {"TStaticText", "Alignment", "TAlignment", TTypeKind::tkEnumeration},
      {"TCheckBox", "Alignment", "TLeftRight", TTypeKind::tkEnumeration},
      {"TRadioButton", "Alignment", "TLeftRight", TTypeKind::tkEnumeration},
      {"TComboBox", "BorderStyle", "TBorderStyle", TTypeKind::tkEnumeration},
      {"TListBox", "BorderStyle", "TBorderStyle", TTypeKind::tkEnumeration},
      {"TEdit", "BorderStyle", "TBorderStyle", TTypeKind::tkEnumeration},
      {"TMemo", "BorderStyle", "TBorderStyle", TTypeKind::tkEnumeration},
      {"TStaticText", "BorderStyle", "TStaticBorderStyle", TTypeKind::tkEnumeration},
      {"TForm1", "BorderStyle", "TFormBorderStyle", TTypeKind::tkEnumeration},
      {"TScrollBar", "Position", "LongInt", TTypeKind::tkInteger},
      {"TForm1", "Position", "TPosition", TTypeKind::tkEnumeration},
      {"TComboBox", "Style", "TComboBoxStyle", TTypeKind::tkEnumeration},
      {"TListBox", "Style", "TListBoxStyle", TTypeKind::tkEnumeration},
      {"TButton", "Caption", "TTranslateString", TTypeKind::tkAString},
      {"TButton", "Name", "AnsiString", TTypeKind::tkAString},
      {"TButton", "Left", "LongInt", TTypeKind::tkInteger},
      {"TButton", "Visible", "Boolean", TTypeKind::tkBool},
      {"TButton", "ParentBidiMode", "Boolean", TTypeKind::tkBool},
      {"TForm1", "ParentBiDiMode", "Boolean", TTypeKind::tkBool},
      {"TButton", "BidiMode", "TBiDiMode", TTypeKind::tkEnumeration},
      {"TForm1", "BiDiMode", "TBiDiMode", TTypeKind::tkEnumeration},
      {"TButton", "Tag", "Int64", TTypeKind::tkInt64},
      {"TComponent", "Tag", "Int64", TTypeKind::tkInt64},
      {"TEdit", "PasswordChar", "Char", TTypeKind::tkChar},
      {"TEdit", "TextHintFontStyle", "TFontStyles", TTypeKind::tkSet},
      {"TButton", "Anchors", "TAnchors", TTypeKind::tkSet},
      {"TButton", "ModalResult", "TModalResult", TTypeKind::tkInteger},
      {"TForm1", "AlphaBlendValue", "Byte", TTypeKind::tkInteger},
      {"TButton", "OnClick", "TNotifyEvent", TTypeKind::tkMethod},
      {"TListBox", "OnShowHint", "TControlShowHintEvent", TTypeKind::tkMethod},
      {"TButton", "OnEndDrag", "TEndDragEvent", TTypeKind::tkMethod},
      {"TMemo", "Lines", "TStrings", TTypeKind::tkClass},
      {"TComboBox", "Items", "TStrings", TTypeKind::tkClass},
      {"TButton", "Font", "TFont", TTypeKind::tkClass},
      {"TForm1", "ActiveControl", "TWinControl", TTypeKind::tkClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + "." + c.prop);
    // The lookup folds case, so a row's spelling does not prove how the table spells the name; the
    // comparisons through Described() do that.
    const TPropInfo* prop = GetPropInfo(ClassInfoOf(c.cls), c.prop);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->TypeName, c.typeName);
    EXPECT_EQ(prop->Kind, c.kind);
  }
}

TEST(CatalogueTypes, ClassKindCarriesTheClassOfTheValue) {
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TListBox"), "Items")->ValueClass, "TStrings");
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TMemo"), "Lines")->ValueClass, "TStrings");
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TButton"), "Font")->ValueClass, "TFont");
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TButton"), "Caption")->ValueClass, "");
}

TEST(CatalogueClasses, ParentChainsEndAtTPersistent) {
  const std::pair<std::string, std::string> cases[] = {
      {"TScrollBar", "TCustomScrollBar TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TGroupBox", "TCustomGroupBox TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TComboBox", "TCustomComboBox TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TListBox", "TCustomListBox TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TEdit", "TCustomEdit TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TMemo", "TCustomMemo TCustomEdit TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TStaticText", "TCustomStaticText TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TButton", "TCustomButton TButtonControl TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TCheckBox", "TCustomCheckBox TButtonControl TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TToggleBox", "TCustomCheckBox TButtonControl TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TRadioButton", "TCustomCheckBox TButtonControl TWinControl TControl TLCLComponent TComponent TPersistent"},
      {"TLabel", "TCustomLabel TGraphicControl TControl TLCLComponent TComponent TPersistent"},
      {"TPersistent", ""},
  };
  for (const auto& [name, expected] : cases) {
    std::string chain;
    // The walk starts at the parent, so a class is not part of its own chain, and it ends at a
    // null Parent. TPersistent has none, which gives the empty string.
    for (const TClassInfo* c = ClassInfoOf(name).Parent; c; c = c->Parent) chain += (chain.empty() ? "" : " ") + c->ClassName;
    EXPECT_EQ(chain, expected) << name;
  }
}

TEST(CatalogueClasses, InheritsFromWalksTheChainWithFoldedNames) {
  const TClassInfo& memo = ClassInfoOf("TMemo");
  // A class counts as inheriting from itself. TLabel fails for TWinControl because its chain
  // passes through TGraphicControl instead.
  EXPECT_TRUE(memo.InheritsFrom("TMemo"));
  EXPECT_TRUE(memo.InheritsFrom("TCustomEdit"));
  EXPECT_TRUE(memo.InheritsFrom("tpersistent"));
  EXPECT_FALSE(memo.InheritsFrom("TButtonControl"));
  EXPECT_FALSE(ClassInfoOf("TLabel").InheritsFrom("TWinControl"));
}

TEST(CatalogueClasses, OnlyTheThreeBasesAreNotControls) {
  for (const std::string& name : AllCatalogueClasses()) {
    const bool base = std::find(kBases.begin(), kBases.end(), name) != kBases.end();
    EXPECT_EQ(ClassInfoOf(name).IsControl, !base) << name;
    if (base) {
      // A base tests false for Create, so code that makes instances must check it first.
      EXPECT_FALSE(ClassInfoOf(name).Create) << name << " has no owner constructor";
    }
  }
}

TEST(CatalogueClasses, LookupByExactName) {
  // Both lookups return the same object, which lets callers compare classes by address. They
  // differ on an unknown name: FindClassInfo() returns null and ClassInfoOf() throws.
  EXPECT_EQ(&ClassInfoOf("TButton"), FindClassInfo("TButton"));
  EXPECT_EQ(ClassInfoOf("TButton").ClassName, "TButton");
  EXPECT_EQ(FindClassInfo("TObject"), nullptr);
  EXPECT_EQ(FindClassInfo("TPanel"), nullptr);
  EXPECT_THROW(ClassInfoOf("TTimer"), Exception);
}

TEST(CatalogueClasses, EveryClassOwnsItsDescriptors) {
  std::set<const TPropInfo*> seen;
  size_t total = 0;
  for (const std::string& name : AllCatalogueClasses()) {
    const TClassInfo& cls = ClassInfoOf(name);
    total += cls.Props.size();
    // The set holds addresses, so a descriptor shared by two classes, or entered twice in one
    // table, is counted once here but twice in total. Descriptors with equal contents at different
    // addresses are fine.
    seen.insert(cls.Props.begin(), cls.Props.end());
  }
  EXPECT_EQ(seen.size(), total);
}

TEST(CatalogueLookup, PropertyNamesMatchWithAsciiLettersFolded) {
  const TClassInfo& button = ClassInfoOf("TButton");
  const TPropInfo* caption = GetPropInfo(button, "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(GetPropInfo(button, "caption"), caption);
  EXPECT_EQ(GetPropInfo(button, "CAPTION"), caption);
  // Only letter case is forgiven: a trailing blank makes it a different name, so callers must trim
  // first.
  EXPECT_EQ(GetPropInfo(button, "Caption "), nullptr);
  // The descriptor found keeps the spelling of its own table, whatever spelling was asked for.
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TForm1"), "parentbidimode")->Name, "ParentBiDiMode");
}

TEST(CatalogueLookup, WhatEachClassDoesAndDoesNotPublish) {
  struct Case {
    std::string cls, prop;
    bool published;
  };
  // Publishing can start below the class that others derive from: TEdit has Text while its parent
  // TCustomEdit does not. TWinControl has Left, one of the fifteen, but not Visible.
  const Case cases[] = {
      {"TComboBox", "Items", true}, {"TListBox", "Items", true},    {"TMemo", "Lines", true},
      {"TEdit", "Items", false},    {"TEdit", "Lines", false},      {"TMemo", "Text", false},
      {"TEdit", "Text", true},      {"TComboBox", "Text", true},    {"TStaticText", "Enabled", false},
      {"TLabel", "TabOrder", false}, {"TLabel", "TabStop", false},  {"TLabel", "Enabled", true},
      {"TScrollBar", "OnClick", false}, {"TScrollBar", "Caption", false}, {"TGroupBox", "OnClick", true},
      {"TCustomEdit", "Text", false}, {"TWinControl", "Left", true}, {"TWinControl", "Visible", false},
      {"TComponent", "Name", true}, {"TComponent", "Left", false},  {"TPersistent", "Name", false},
      {"TForm1", "Position", true}, {"TForm1", "Items", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPropInfo(ClassInfoOf(c.cls), c.prop) != nullptr, c.published) << c.cls << "." << c.prop;
}

// The same name gives an "integer" property on one class and a "none" property on the other, so a
// descriptor must be looked up for the class at hand and not reused by name.
TEST(CatalogueLookup, PositionIsIntegerOnTheScrollBarAndEnumerationOnTheMainWindow) {
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TScrollBar"), "Position")->Kind, TTypeKind::tkInteger);
  EXPECT_EQ(GetPropInfo(ClassInfoOf("TForm1"), "Position")->Kind, TTypeKind::tkEnumeration);
}
