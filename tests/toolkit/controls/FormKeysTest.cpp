// The keys a focused control leaves to the window: Return presses the focused
// button or else the default button, Escape the cancel button, each raising
// the button's click event once.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"

namespace {

// A window as a dialog has it: an edit, a memo, a plain button, OK (Default)
// and Cancel (Cancel), and a group box holding a button of its own.
class FormKeys : public ControlsTest {
 protected:
  // Runs again for each test and each parameter row, so the marks and parents a row changes never
  // carry over into the next one.
  void SetUp() override {
    ControlsTest::SetUp();
    edit_ = Place("TEdit", "Edit1");
    memo_ = Place("TMemo", "Memo1");
    other_ = Place("TButton", "Other");
    ok_ = Place("TButton", "OK");
    cancel_ = Place("TButton", "Cancel");
    group_ = Place("TGroupBox", "Group");
    inGroup_ = Make("TButton", "InGroup");
    inGroup_->SetParent(group_);
    // This button is built by hand, so it needs the form's click handler explicitly. Without it a
    // press would leave no entry in clicks_, and the row expecting InGroup could not pass.
    inGroup_->OnClick = form_->OnClick;
    // OK is marked before a row's setup runs, so a button that the setup marks counts as the later
    // one.
    SetOrd(*ok_, "Default", 1);
    SetOrd(*cancel_, "Cancel", 1);
  }

  // Gives `focus` the focus and presses the key there.
  void Press(TControl* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    focus->Widget()->setFocus();
    // A failed assertion leaves only Press: the key is not sent, but the calling test goes on to
    // its own expectations.
    ASSERT_TRUE(focus->Widget()->hasFocus()) << focus->Name();
    KeyPress(focus->Widget(), key, modifiers);
  }

  TControl *edit_, *memo_, *other_, *ok_, *cancel_, *group_, *inGroup_;
};

// One row of the table, filled by position. The name becomes part of the test name, so it must be
// unique and hold only letters, digits or underscores.
struct KeyCase {
  std::string name;
  // All five parameters have the same type, so the compiler cannot catch a swapped pair. The order
  // here differs from that of the fixture's fields.
  std::function<void(TControl* ok, TControl* cancel, TControl* other, TControl* inGroup, TControl* group)> setup;
  std::string focus;  // "edit", "other" or "ok"
  int key;
  Qt::KeyboardModifiers modifiers;
  Clicks expected;
};

// For rows that use the window as SetUp leaves it; an empty std::function would throw when called.
void Nothing(TControl*, TControl*, TControl*, TControl*, TControl*) {}

class DialogKey : public FormKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKey, PressesTheButtonAsInADialog) {
  const KeyCase& c = GetParam();
  c.setup(ok_, cancel_, other_, inGroup_, group_);
  // Any string other than "other" and "ok" selects the edit.
  TControl* focus = c.focus == "other" ? other_ : c.focus == "ok" ? ok_ : edit_;
  Press(focus, c.key, c.modifiers);
  // Compares the whole list, so a button pressed twice, giving OK and OK, fails just as a wrong
  // button does.
  EXPECT_EQ(clicks_, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKey,
    ::testing::ValuesIn(std::vector<KeyCase>{
      {"ReturnInAnEditPressesTheDefaultButton", Nothing, "edit", Qt::Key_Return, Qt::NoModifier, {"OK"}},
      {"EnterOfTheKeypadToo", Nothing, "edit", Qt::Key_Enter, Qt::KeypadModifier, {"OK"}},
      {"EscapePressesTheCancelButton", Nothing, "edit", Qt::Key_Escape, Qt::NoModifier, {"Cancel"}},
      {"ShiftReturnPressesNothing", Nothing, "edit", Qt::Key_Return, Qt::ShiftModifier, {}},
      {"ReturnOnAFocusedButtonPressesThatOne", Nothing, "other", Qt::Key_Return, Qt::NoModifier, {"Other"}},
      {"ReturnOnTheFocusedDefaultButtonPressesItOnce", Nothing, "ok", Qt::Key_Return, Qt::NoModifier,
       {"OK"}},
      {"EscapeOnAFocusedButtonPressesTheCancelButton", Nothing, "other", Qt::Key_Escape, Qt::NoModifier,
       {"Cancel"}},
      {"TheDefaultButtonMarkedLastWins",
       [](TControl*, TControl*, TControl* other, TControl*, TControl*) { SetOrd(*other, "Default", 1); }, "edit",
       Qt::Key_Return, Qt::NoModifier, {"Other"}},
      {"TheCancelButtonMarkedLastWins",
       [](TControl*, TControl*, TControl* other, TControl*, TControl*) { SetOrd(*other, "Cancel", 1); }, "edit",
       Qt::Key_Escape, Qt::NoModifier, {"Other"}},
      {"AHiddenDefaultButtonIsPassedOverForAnEarlierOne",
       [](TControl*, TControl*, TControl* other, TControl*, TControl*) {
         SetOrd(*other, "Default", 1);
         // Being marked last, Other would win if it were visible. Hiding it makes the search fall
         // back to OK, which still has its own mark.
         SetOrd(*other, "Visible", 0);
       },
       "edit", Qt::Key_Return, Qt::NoModifier, {"OK"}},
      {"ADisabledDefaultButtonIsPassedOver",
       [](TControl*, TControl*, TControl* other, TControl*, TControl*) {
         SetOrd(*other, "Default", 1);
         SetOrd(*other, "Enabled", 0);
       },
       "edit", Qt::Key_Return, Qt::NoModifier, {"OK"}},
      {"ADefaultButtonInAHiddenGroupBoxIsPassedOver",
       [](TControl*, TControl*, TControl*, TControl* inGroup, TControl* group) {
         SetOrd(*inGroup, "Default", 1);
         // The button's own Visible is left alone; hiding the parent must be enough to rule it
         // out.
         SetOrd(*group, "Visible", 0);
       },
       "edit", Qt::Key_Return, Qt::NoModifier, {"OK"}},
      {"ADefaultButtonInsideAGroupBoxIsFound",
       [](TControl*, TControl*, TControl*, TControl* inGroup, TControl*) { SetOrd(*inGroup, "Default", 1); },
       "edit", Qt::Key_Return, Qt::NoModifier, {"InGroup"}},
      {"Default0LeavesReturnAlone",
       [](TControl* ok, TControl*, TControl*, TControl*, TControl*) { SetOrd(*ok, "Default", 0); }, "edit",
       Qt::Key_Return, Qt::NoModifier, {}},
      {"Cancel0LeavesEscapeAlone",
       [](TControl*, TControl* cancel, TControl*, TControl*, TControl*) { SetOrd(*cancel, "Cancel", 0); }, "edit",
       Qt::Key_Escape, Qt::NoModifier, {}},
      {"ADisabledCancelButtonIsNotPressed",
       [](TControl*, TControl* cancel, TControl*, TControl*, TControl*) { SetOrd(*cancel, "Enabled", 0); }, "edit",
       Qt::Key_Escape, Qt::NoModifier, {}},
      {"AParentlessDefaultButtonIsNotPressed",
       [](TControl* ok, TControl*, TControl* other, TControl*, TControl*) {
         SetOrd(*other, "Default", 1);
         // The mark is set while the button is still in the window, so this checks that leaving
         // the window ends its claim and Return goes back to OK.
         other->SetParent(nullptr);
       },
       "edit", Qt::Key_Return, Qt::NoModifier, {"OK"}},
    }),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(FormKeys, DefaultAndCancelReadBackAsWritten) {
  EXPECT_EQ(Ord(*ok_, "Default"), 1);
  EXPECT_EQ(Ord(*ok_, "Cancel"), 0);
  EXPECT_EQ(Ord(*cancel_, "Cancel"), 1);
  // An earlier default button stays Default=1 when another is marked.
  SetOrd(*other_, "Default", 1);
  // The property records each button's own mark, not which one Return would press, so two buttons
  // can read 1 together.
  EXPECT_EQ(Ord(*ok_, "Default"), 1);
  EXPECT_EQ(Ord(*other_, "Default"), 1);
}

TEST_F(FormKeys, MemoKeepsReturnWhileItWantsReturns) {
  auto* qt = QtOf<QPlainTextEdit>(memo_);
  // Starting from empty text, each line break found later comes from a key press in this test.
  qt->setPlainText("");
  Press(memo_, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "\n");
  EXPECT_EQ(clicks_, Clicks{});

  SetOrd(*memo_, "WantReturns", 0);
  EXPECT_EQ(Ord(*memo_, "WantReturns"), 0);
  Press(memo_, Qt::Key_Return);
  // The text still has its single break from the first press: this Return went to the default
  // button instead of the memo.
  EXPECT_EQ(qt->toPlainText(), "\n");
  EXPECT_EQ(clicks_, Clicks{"OK"});

  // Ctrl+Return still breaks the line, and presses nothing.
  Press(memo_, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(qt->toPlainText(), "\n\n");
  // clicks_ gathers over the whole test, so a single OK here is the earlier press and nothing was
  // added.
  EXPECT_EQ(clicks_, Clicks{"OK"});
}

TEST_F(FormKeys, ReturnWithoutAnyButtonDoesNothing) {
  // Takes down the window with its buttons and builds a bare one. The fixture's control pointers
  // must not be used from here on, hence the local edit. The framework still calls TearDown at the
  // end, so the application and form_ are set up again.
  TearDown();
  ApplicationFixture::SetUp();
  form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
  form_->Show();
  TControl* edit = Place("TEdit", "Edit1");
  edit->Widget()->setFocus();
  KeyPress(edit->Widget(), Qt::Key_Return);
  KeyPress(edit->Widget(), Qt::Key_Escape);
  // Also sends Return to the window itself, not just to a control inside it.
  KeyPress(form_->Widget(), Qt::Key_Return);
  EXPECT_EQ(clicks_, Clicks{});
}

}  // namespace
