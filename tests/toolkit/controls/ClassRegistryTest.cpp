// The class registry: the walk of RegisterClass and the name match of GetClass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RequiredClasses.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "toolkit/runtime/StoredComponent.h"

namespace {

std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (const TClassInfo* cls : RegisteredClasses()) names.push_back(cls->ClassName);
  return names;
}

class ClassRegistry : public ::testing::Test {
 protected:
  // RegisteredClasses holds the addresses it was given, and several tests register infos that live
  // inside local TStoredClass objects. Those are gone once the test body ends, so the list is
  // emptied on both sides of a test to keep a later one from reading them.
  void SetUp() override { UnregisterAllClasses(); }
  void TearDown() override { UnregisterAllClasses(); }

  static void RegisterTheWidgetClasses() { RegisterClasses(StartUpClasses()); }
};

}  // namespace

TEST_F(ClassRegistry, TheWidgetClassesBringTheirAncestorsInWalkOrder) {
  RegisterTheWidgetClasses();
  EXPECT_EQ(ListedNames(), required::kRegistryEntries);
}

TEST_F(ClassRegistry, RegisteringAgainChangesNothing) {
  RegisterTheWidgetClasses();
  RegisterTheWidgetClasses();
  // TMemo is already listed by the walk above, so a single registration of it must add neither the
  // class nor its ancestors.
  RegisterClass(ClassInfoOf("TMemo"));
  EXPECT_EQ(RegisteredClasses().size(), required::kRegistryEntries.size());
}

TEST_F(ClassRegistry, AClassWithAnEqualNameIsNotAdded) {
  RegisterTheWidgetClasses();
  // Differs from the listed TButton in letter case alone, and its parent TControl is listed too,
  // so the walk finds nothing to add.
  TStoredClass impostor("TBUTTON", &ClassInfoOf("TControl"));
  RegisterClass(impostor.Info);
  EXPECT_EQ(RegisteredClasses().size(), required::kRegistryEntries.size());
  // Comparing addresses rather than names shows that the first entry stays and is not replaced by
  // the impostor.
  EXPECT_EQ(GetClass("tbutton"), &ClassInfoOf("TButton"));
}

TEST_F(ClassRegistry, WalkStopsAtAListedAncestor) {
  RegisterClass(ClassInfoOf("TEdit"));
  TStoredClass child("TMyEdit", &ClassInfoOf("TEdit"));
  RegisterClass(child.Info);
  // The first walk lists TEdit and then its ancestors up to TPersistent. The second starts at
  // TMyEdit and stops at the listed TEdit, so it adds one name, at the end.
  const std::vector<std::string> expected = {"TEdit",         "TCustomEdit", "TWinControl", "TControl",
                                             "TLCLComponent", "TComponent",  "TPersistent", "TMyEdit"};
  EXPECT_EQ(ListedNames(), expected);
}

TEST_F(ClassRegistry, WalkEndsAfterTPersistent) {
  TStoredClass root("TObject");
  TStoredClass persistent("TPersistent", &root.Info);
  TStoredClass leaf("TLeaf", &persistent.Info);
  RegisterClass(leaf.Info);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"TLeaf", "TPersistent"}));
  EXPECT_EQ(GetClass("TObject"), nullptr);
}

TEST_F(ClassRegistry, ClassNamesMatchWithAsciiLettersFolded) {
  RegisterTheWidgetClasses();
  struct Case {
    std::string name;
    const char* found;  // nullptr: no class
  };
  // Blanks count as part of a name, and a prefix is no match. The first long name has 7 + 249 =
  // 256 bytes; cut to 255 it still carries 248 blanks after TButton.
  const Case cases[] = {
      {"TButton", "TButton"},         {"tbutton", "TButton"},         {"TBUTTON", "TButton"},
      {"tButton", "TButton"},         {"TButton1", nullptr},          {"Button", nullptr},
      {"TButton ", nullptr},          {" TButton", nullptr},          {"", nullptr},
      {"TCustomEdit", "TCustomEdit"}, {"TWinControl", "TWinControl"}, {"TControl", "TControl"},
      {"TGraphicControl", "TGraphicControl"}, {"TButtonControl", "TButtonControl"},
      {"tpersistent", "TPersistent"}, {"TLCLComponent", "TLCLComponent"},
      {"TForm", nullptr},             {"TForm1", nullptr},            {"TPanel", nullptr},
      {"TTimer", nullptr},            {"TObject", nullptr},
      {"TButton" + std::string(249, ' '), nullptr},  // 256 bytes
      {"TBUTTON" + std::string(300, 'X'), nullptr},
  };
  for (const Case& c : cases) {
    const TClassInfo* cls = GetClass(c.name);
    if (c.found) {
      ASSERT_NE(cls, nullptr) << c.name;
      EXPECT_EQ(cls->ClassName, c.found);
    } else {
      EXPECT_EQ(cls, nullptr) << c.name;
    }
  }
}

TEST_F(ClassRegistry, OnlyTheFirst255BytesOfARequestedNameCount) {
  const std::string name255 = "T" + std::string(254, 'z');
  TStoredClass longNamed(name255);
  TStoredClass persistentRoot("TPersistent");
  // The parent is linked after construction, which works because the walk reads Parent only when
  // RegisterClass runs.
  longNamed.Info.Parent = &persistentRoot.Info;
  RegisterClass(longNamed.Info);
  EXPECT_EQ(GetClass(name255), &longNamed.Info);
  // The first 255 bytes are one t and 254 Zs, equal to the stored name once case is folded; the
  // tail is dropped before the comparison.
  EXPECT_EQ(GetClass("t" + std::string(254, 'Z') + "anything after the 255th byte"), &longNamed.Info);
  EXPECT_EQ(GetClass(name255.substr(0, 254)), nullptr);
}

TEST_F(ClassRegistry, AClassNamedLongerThan255BytesIsNeverFound) {
  const std::string name256(256, 'Q');
  TStoredClass longer(name256);
  RegisterClass(longer.Info);
  // The class does get listed, so the two misses below come from the name match: a request cut to
  // 255 bytes cannot equal a stored name of 256.
  ASSERT_EQ(RegisteredClasses().size(), 1u);
  EXPECT_EQ(GetClass(name256), nullptr);
  EXPECT_EQ(GetClass(name256.substr(0, 255)), nullptr);
}
