#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/runtime/EventEntry.h"

namespace {

// Removes whatever hook a case installed, so cases do not see each other's.
class EventEntryTest : public ::testing::Test {
 protected:
  void TearDown() override { SetEventEntryHook({}); }
};

TEST_F(EventEntryTest, WithoutAHookAnEntryRunsDirectlyAndItsErrorReachesTheCaller) {
  int runs = 0;
  RunEventEntry([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(RunEventEntry([] { throw std::runtime_error("raised"); }), std::runtime_error);
}

TEST_F(EventEntryTest, TheInstalledHookRunsEveryEntryUntilItIsRemoved) {
  std::vector<std::string> steps;
  SetEventEntryHook([&](const TEventEntry& entry) {
    steps.push_back("catch point in");
    try {
      entry();
    } catch (const std::exception& e) {
      steps.push_back(std::string("caught ") + e.what());
    }
    steps.push_back("catch point out");
  });
  RunEventEntry([&] { steps.push_back("entry"); });
  RunEventEntry([] { throw std::runtime_error("raised"); });
  EXPECT_EQ(steps, (std::vector<std::string>{"catch point in", "entry", "catch point out", "catch point in",
                                              "caught raised", "catch point out"}));

  SetEventEntryHook({});
  steps.clear();
  RunEventEntry([&] { steps.push_back("entry"); });
  EXPECT_EQ(steps, std::vector<std::string>{"entry"});
}

}  // namespace
