// The creatable widget classes and their registration at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RequiredClasses.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<const TClassInfo*>& classes) {
  std::vector<std::string> names;
  for (const TClassInfo* cls : classes) names.push_back(cls->ClassName);
  return names;
}

// The class registry is shared by the whole process, so it is emptied on both sides of a test to
// keep registrations from leaking in or out.
class WidgetCatalogue : public ::testing::Test {
 protected:
  void SetUp() override { UnregisterAllClasses(); }
  void TearDown() override { UnregisterAllClasses(); }
};

}  // namespace

TEST_F(WidgetCatalogue, TheRequiredClassesInRegistrationOrder) {
  EXPECT_EQ(NamesOf(WidgetClasses()), required::kWidgetClasses);
}

TEST_F(WidgetCatalogue, RegistrationListsTheClassesAndTheirAncestors) {
  RegisterWidgetClasses();
  EXPECT_EQ(NamesOf(RegisteredClasses()), required::kRegistryEntries);
  // Lookup in the registry ignores letter case and yields the very entry ClassInfoOf returns, as
  // the equal addresses show.
  EXPECT_EQ(GetClass("tlabel"), &ClassInfoOf("TLabel"));
  // TForm1 has a class entry but is not among the registered classes.
  EXPECT_EQ(GetClass("TForm1"), nullptr);
}
