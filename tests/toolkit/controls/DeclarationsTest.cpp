// The class declarations the catalogue is built from: the toolkit's own have
// no faults, and each kind of fault a declaration can have is found.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Controls.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Treats class declarations as plain data and checks them, along with the descriptors built from
// them. The fault tests hand a list of declarations and key names to DeclarationFaults and compare
// the joined result with an exact text, so an empty string means no fault. Faulty input is one bad
// class appended to a private list of the toolkit's declarations, or a bad key name beside them.
// The other tests look at the finished side: live instances made from the catalogue, enumeration
// names, ordinal widths and the effect texts of the rows.
std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

// The toolkit's declarations with one more class that has the given rows and events.
std::vector<TClassDecl> WithClass(TClassDecl extra) {
  // The extra class goes into a local list, so the toolkit's own declarations stay unchanged for
  // the next case.
  std::vector<TClassDecl> decls = ClassDeclarations();
  decls.push_back(std::move(extra));
  return decls;
}

// A control class that is neither registered nor creatable, so the checks on registration stay
// silent and only the given rows and events can be at fault.
TClassDecl Thing(std::vector<TPropRow> props, std::vector<std::string_view> events = {}) {
  return {.Name = "TThing",
          .Parent = "TControl",
          .IsControl = true,
          .Props = std::move(props),
          .Events = std::move(events)};
}

}  // namespace

TEST(Declarations, TheToolkitsOwnHaveNoFaults) {
  EXPECT_EQ(Joined(DeclarationFaults(ClassDeclarations(), TControl::PropertyKeyNames())), "");
}

TEST(Declarations, EveryKindOfFaultIsFound) {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // `decls` and `keys` are the two inputs, `fault` is the whole expected output. Joined ends every
  // fault with a line feed, so a second, unexpected fault fails the comparison as surely as a
  // missing one.
  struct Case {
    const char* what;
    std::vector<TClassDecl> decls;
    std::vector<std::string> keys;
    std::string fault;
  };
  // Starts as a valid row and loses only its reader, so the missing read access is the one thing
  // to report.
  TPropRow unreadable = Int("Size", "LongInt", Stored(0));
  unreadable.Read = nullptr;
  // The cases also pin down where letter case counts. Class and property names are compared with
  // case folded: LEFT collides with Left, and tbutton with TButton. Type names are exact: LongInt
  // is accepted, Longint is not.
  const Case cases[] = {
      {"a misspelt stored-value key",
       ClassDeclarations(),
       {"Color", "Colour"},
       "stored-value key Colour names no property\n"},
      {"a property twice, letter case aside",
       WithClass(Thing({c.Left, Int("LEFT", "LongInt", Stored(0))})),
       {},
       "TThing.LEFT declared twice\n"},
      {"an event and a property of one name",
       WithClass(Thing({Bool("OnClick", Stored(false))}, {"OnClick"})),
       {},
       "TThing.OnClick declared twice\n"},
      {"an event the toolkit has not", WithClass(Thing({}, {"OnClik"})), {}, "TThing.OnClik: no such event\n"},
      {"an integer type the toolkit has not",
       WithClass(Thing({Int("Size", "Longint", Stored(0))})),
       {},
       "TThing.Size: no integer type Longint\n"},
      {"a row without read access", WithClass(Thing({unreadable})), {}, "TThing.Size has no read access\n"},
      {"an enumeration type the toolkit has not",
       WithClass(Thing({Enum("Echo", "TEchoModes", Stored("emNormal"))})),
       {},
       "TThing.Echo: no enumeration type TEchoModes\n"},
      {"a stored enumeration default that is no value of its type",
       WithClass(Thing({Enum("Echo", "TEchoMode", Stored("emPasword"))})),
       {},
       "TThing.Echo: the default emPasword is no value of TEchoMode\n"},
      {"a stored enumeration default that is no name at all",
       WithClass(Thing({Enum("Echo", "TEchoMode", Stored(2))})),
       {},
       "TThing.Echo: the default (no name) is no value of TEchoMode\n"},
      {"a parent that is no class",
       WithClass({.Name = "TThing", .Parent = "TCustomThing"}),
       {},
       "TThing: parent TCustomThing is no class\n"},
      {"a class twice", WithClass({.Name = "tbutton", .Parent = "TControl"}), {}, "class tbutton declared twice\n"},
      {"registered without an owner constructor",
       WithClass({.Name = "TThing",
                  .Parent = "TControl",
                  .IsControl = true,
                  .Registered = true,
                  .Description = {.Widget = "thing",
                                  .NameShown = "nowhere",
                                  .Click = "never",
                                  .Picture = {.Instructions = "create TThing {}", .Shows = "a thing"}}}),
       {},
       "TThing: registered, but no control with an owner constructor\n"},
      {"a watched property it does not have",
       WithClass({.Name = "TThing", .Parent = "TControl", .Description = {.Watched = "Text"}}),
       {},
       "TThing: the watched property Text is none of its own\n"},
      {"registered without saying when it notifies clicks",
       WithClass({.Name = "TThing",
                  .Parent = "TControl",
                  .IsControl = true,
                  .Registered = true,
                  .Description = {.Widget = "thing", .NameShown = "nowhere"},
                  .Create = [](TComponent*) -> TComponent* { return nullptr; }}),
       {},
       "TThing: registered, but its description does not say what it is, where it shows its name, when it "
       "notifies clicks and what its picture shows\n"},
  };
  for (const Case& t : cases) EXPECT_EQ(Joined(DeclarationFaults(t.decls, t.keys)), t.fault) << t.what;
}

// Every enumeration of every class reads one of its type's value names, and
// takes each of them by name: the stored ones keep it, the acting ones read
// it back as written, except where the widget reads its own state.
TEST(Declarations, EveryEnumerationReadsAndTakesTheNamesOfItsType) {
  for (const TClassInfo* cls : CatalogueClasses()) {
    // The test needs a live instance, so classes without a constructor function are passed over.
    if (!cls->IsControl || !cls->Create) continue;
    for (const TPropInfo* prop : cls->Props) {
      if (prop->Kind != TTypeKind::tkEnumeration) continue;
      SCOPED_TRACE(cls->ClassName + "." + prop->Name);
      // Created with no owner, so the unique_ptr is the only one to delete it.
      std::unique_ptr<TComponent> widget(cls->Create(nullptr));
      const std::span<const std::string_view> names = prop->ValueNames();
      // Must stop the test here, since names[0] is read further down.
      ASSERT_FALSE(names.empty());
      // GetEnumValue answers -1 for a name the type does not have, so 0 or more means the freshly
      // created widget reads a proper value.
      EXPECT_GE(GetEnumValue(prop->TypeName, GetEnumProp(*widget, *prop)), 0);
      if (!prop->Write) continue;
      for (std::string_view name : names) {
        SetEnumProp(*widget, *prop, std::string(name));
        EXPECT_EQ(GetEnumProp(*widget, *prop), name);
      }
      // A refused write must leave the value alone. By now it holds whatever the last accepted
      // write left, and it is compared again after both failures.
      const std::string before = GetEnumProp(*widget, *prop);
      EXPECT_THROW(SetEnumProp(*widget, *prop, "nothing"), EUnknownEnumValue);
      // Tries the second way in, the string setter, with a name that differs only in case:
      // emNormal would become EMNORMAL. This relies on the first name of each type having a
      // lower-case letter.
      EXPECT_THROW(SetStrProp(*widget, *prop, std::string(UpperAscii(names[0]))), EUnknownEnumValue);
      EXPECT_EQ(GetEnumProp(*widget, *prop), before);
    }
  }
}

TEST(Declarations, UnknownValueNamesTheTypeAndItsValues) {
  // Caught by hand instead of with EXPECT_THROW because the message is checked too; FAIL is
  // reached only when nothing was thrown.
  try {
    EnumOrdinal("TEchoMode", "emSecret");
    FAIL() << "no error";
  } catch (const EUnknownEnumValue& error) {
    EXPECT_EQ(error.Message(), "\"emSecret\" is not a value of TEchoMode (emNormal, emNone, emPassword)");
  }
  EXPECT_EQ(EnumOrdinal("TWindowState", "wsMaximized"), 2);
  EXPECT_EQ(GetEnumValue("TEchoMode", "EMNONE"), -1);  // value names are exact
  // A type that is no enumeration yields an empty list, not an error.
  EXPECT_TRUE(EnumValueNames("LongInt").empty());
}

TEST(Declarations, StoredKeysMatchPropertyNamesWithLettersFolded) {
  // Keys differing from the property name only in case are accepted, unlike the misspelt Colour
  // above, which is a fault.
  EXPECT_EQ(Joined(DeclarationFaults(ClassDeclarations(), {"parentcolor", "CAPTION", "Lines"})), "");
}

TEST(Declarations, OrdinalWidthsComeWithTheDescriptors) {
  struct Case {
    const char* cls;
    const char* prop;
    TOrdType type;
  };
  // The width belongs to the property and not to the class: TButton alone appears with three
  // different ones, for TabOrder and Cursor, for Left, and for Tag.
  const Case cases[] = {
      {"TForm1", "AlphaBlendValue", TOrdType::otUByte}, {"TButton", "TabOrder", TOrdType::otSWord},
      {"TButton", "Cursor", TOrdType::otSWord},         {"TScrollBar", "LargeChange", TOrdType::otUWord},
      {"TButton", "Left", TOrdType::otSLong},           {"TEdit", "Color", TOrdType::otSLong},
      {"TCheckBox", "Checked", TOrdType::otUByte},      {"TEdit", "PasswordChar", TOrdType::otUByte},
      {"TButton", "Tag", TOrdType::otSQWord},
  };
  for (const Case& t : cases) {
    const TPropInfo* prop = GetPropInfo(ClassInfoOf(t.cls), t.prop);
    // Ends the test on a missing property, since the next line dereferences the pointer.
    ASSERT_NE(prop, nullptr) << t.cls << "." << t.prop;
    EXPECT_EQ(prop->OrdType, t.type) << t.cls << "." << t.prop;
  }
}

// The decision table of docs/widgets.md: every property a client can write
// says in a few words what writing it does on the window, or that the value
// is only kept, and why.
TEST(Declarations, EveryWritablePropertySaysWhatItDoesOnTheWindow) {
  for (const TClassDecl& decl : ClassDeclarations()) {
    for (const TPropRow& row : decl.Props) {
      const bool writable =
          row.Kind == TTypeKind::tkInteger || row.Kind == TTypeKind::tkBool || row.Kind == TTypeKind::tkAString;
      if (!writable) continue;
      SCOPED_TRACE(std::string(decl.Name) + "." + std::string(row.Name));
      const std::string_view effect = row.Effect;
      // Has to be fatal: back() below is undefined on an empty view.
      ASSERT_FALSE(effect.empty());
      // The limit counts bytes, so a character outside ASCII takes more than one of the 60.
      EXPECT_LE(effect.size(), 60u) << effect;
      EXPECT_NE(effect.back(), '.') << effect;
      if (effect.starts_with("kept only")) {
        // The prefix with its colon and space is 11 characters long, so a size above 11 means that
        // at least one character of a reason follows.
        EXPECT_TRUE(effect.starts_with("kept only: ") && effect.size() > 11) << "a reason: " << effect;
      }
    }
  }
}

TEST(Declarations, NoneAreAddedOnceTheCatalogueIsBuilt) {
  // Looking up a class makes sure the catalogue is built, so the test also holds when it runs
  // alone or first.
  ClassInfoOf("TButton");
  // The function passed in would add nothing, so the exception is about the moment of the call and
  // not about what is declared.
  EXPECT_THROW(AddClassDeclarations([] { return std::vector<TClassDecl>{}; }), Exception);
}
