#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "toolkit/controls/Application.h"
#include "toolkit/runtime/EventEntry.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// The application object is the catch point of the entries that the lower
// libraries raise (a socket's, a control's) for as long as it lives.
TEST(ApplicationTest, ItsCatchPointTakesEveryEntryWhileItLives) {
  ASSERT_EQ(Application, nullptr);
  std::vector<std::string> shown;
  {
    TApplication app;
    app.SetPresenter(std::make_unique<TRecordingPresenter>(shown));
    RunEventEntry([] { throw Exception("I/O error 103"); });
    RunEventEntry([] { throw std::runtime_error("not an Exception"); });
    EXPECT_EQ(shown, (std::vector<std::string>{TApplication::ErrorBoxText("I/O error 103"),
                                               TApplication::ErrorBoxText("not an Exception")}));
    EXPECT_FALSE(app.InEvent());
  }
  // Gone: nothing catches, the error reaches the caller and no box is shown.
  EXPECT_EQ(Application, nullptr);
  EXPECT_THROW(RunEventEntry([] { throw Exception("later"); }), Exception);
  EXPECT_EQ(shown.size(), 2u);
}

// A second application object (a fixture's beside the program's) leaves the
// first one's catch point in place, also when it goes.
TEST(ApplicationTest, ASecondApplicationObjectDoesNotTakeOverTheCatchPoint) {
  ASSERT_EQ(Application, nullptr);
  std::vector<std::string> shown;
  TApplication first;
  first.SetPresenter(std::make_unique<TRecordingPresenter>(shown));
  std::make_unique<TApplication>().reset();
  RunEventEntry([] { throw Exception("still caught"); });
  EXPECT_EQ(shown, std::vector<std::string>{TApplication::ErrorBoxText("still caught")});
}

}  // namespace
