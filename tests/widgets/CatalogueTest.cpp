// The creatable widget classes and their registration at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<const TClassInfo*>& classes) {
  std::vector<std::string> names;
  for (const TClassInfo* cls : classes) names.push_back(cls->ClassName);
  return names;
}

class WidgetCatalogue : public ::testing::Test {
 protected:
  void SetUp() override { UnregisterAllClasses(); }
  void TearDown() override { UnregisterAllClasses(); }
};

}  // namespace

TEST_F(WidgetCatalogue, TheTwelveClassesInRegistrationOrder) {
  const std::vector<std::string> expected = {"TScrollBar", "TGroupBox",   "TComboBox", "TListBox",
                                             "TEdit",      "TMemo",       "TStaticText", "TButton",
                                             "TCheckBox",  "TToggleBox",  "TRadioButton", "TLabel"};
  EXPECT_EQ(NamesOf(WidgetClasses()), expected);
}

TEST_F(WidgetCatalogue, RegistrationListsTheClassesAndTheirAncestors) {
  RegisterWidgetClasses();
  const std::vector<std::string> expected = {
      "TScrollBar",     "TCustomScrollBar", "TWinControl",       "TControl",       "TLCLComponent",   "TComponent",
      "TPersistent",    "TGroupBox",        "TCustomGroupBox",   "TComboBox",      "TCustomComboBox", "TListBox",
      "TCustomListBox", "TEdit",            "TCustomEdit",       "TMemo",          "TCustomMemo",     "TStaticText",
      "TCustomStaticText", "TButton",       "TCustomButton",     "TButtonControl", "TCheckBox",       "TCustomCheckBox",
      "TToggleBox",     "TRadioButton",     "TLabel",            "TCustomLabel",   "TGraphicControl"};
  EXPECT_EQ(NamesOf(RegisteredClasses()), expected);
  EXPECT_EQ(GetClass("tlabel"), WidgetClasses().back());
  EXPECT_EQ(GetClass("TForm1"), nullptr);
}
