// TButton, TCheckBox, TToggleBox and TRadioButton: captions, bounds and check
// states are the Qt widgets', and the click event follows each change of state.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Drives the controls from two sides, by property writes and by acting on the Qt widget, and
// checks that the two agree. Click events gather by control name in the fixture's clicks_, which a
// test clears when it wants to count afresh. Check boxes and toggle boxes report a click for a
// change of state in either direction, radio buttons only on becoming checked.
TEST_F(ControlsTest, ButtonCaptionAndBoundsAreThePushButtonsState) {
  TControl* button = Place("TButton", "Button1");
  SetStr(*button, "Caption", "Press me");
  SetOrd(*button, "Left", 10);
  SetOrd(*button, "Top", 20);
  SetOrd(*button, "Width", 90);
  SetOrd(*button, "Height", 30);
  auto* qt = QtOf<QPushButton>(button);
  EXPECT_EQ(qt->text(), "Press me");
  EXPECT_EQ(qt->geometry(), QRect(10, 20, 90, 30));
  EXPECT_EQ(qt->parentWidget(), form_->Widget());
  EXPECT_TRUE(qt->isVisible());
  // What the user does to the widget is what the properties read.
  qt->setGeometry(5, 6, 70, 20);
  // Neither this nor setGeometry goes through the control, so the reads below hold only if the
  // properties follow the widget itself.
  qt->setText("Changed");
  EXPECT_EQ(Ord(*button, "Left"), 5);
  EXPECT_EQ(Ord(*button, "Top"), 6);
  EXPECT_EQ(Ord(*button, "Width"), 70);
  EXPECT_EQ(Ord(*button, "Height"), 20);
  EXPECT_EQ(Str(*button, "Caption"), "Changed");
}

TEST_F(ControlsTest, CheckStatesAreTheWidgetsState) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  auto* qt = QtOf<QCheckBox>(box);
  EXPECT_EQ(Str(*box, "State"), "cbUnchecked");
  SetOrd(*box, "Checked", 1);
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(Str(*box, "State"), "cbChecked");
  SetOrd(*box, "AllowGrayed", 1);
  EXPECT_TRUE(qt->isTristate());
  // State has three values but Checked only two: cbGrayed reads as 0, just like cbUnchecked, so
  // only State tells them apart.
  qt->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(Str(*box, "State"), "cbGrayed");
  EXPECT_EQ(Ord(*box, "Checked"), 0) << "grayed is not checked";
  SetOrd(*box, "Checked", 2);  // any number but 0 checks
  EXPECT_EQ(Ord(*box, "Checked"), 1);
  EXPECT_EQ(Str(*box, "Alignment"), "taRightJustify");

  TControl* toggle = Place("TToggleBox", "ToggleBox1");
  auto* button = QtOf<QPushButton>(toggle);
  EXPECT_TRUE(button->isCheckable());
  SetOrd(*toggle, "Checked", 1);
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(Str(*toggle, "State"), "cbChecked");
}

TEST_F(ControlsTest, ButtonPressClicks) {
  TControl* button = Place("TButton", "Button1");
  QtOf<QPushButton>(button)->click();
  MouseClick(button->Widget());
  EXPECT_EQ(clicks_, (Clicks{"Button1", "Button1"}));
}

TEST_F(ControlsTest, CheckBoxClicksOncePerChangeOfState) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  auto* qt = QtOf<QCheckBox>(box);
  MouseClick(qt);
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(clicks_, Clicks{"CheckBox1"}) << "one event for one mouse click";
  clicks_.clear();
  SetOrd(*box, "Checked", 1);
  EXPECT_TRUE(clicks_.empty()) << "the same value";
  SetOrd(*box, "Checked", 0);
  EXPECT_EQ(clicks_, Clicks{"CheckBox1"});
  SetOrd(*box, "Checked", 1);
  EXPECT_EQ(clicks_, (Clicks{"CheckBox1", "CheckBox1"}));
}

TEST_F(ControlsTest, TriStateCheckBoxClicksOncePerStep) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  SetOrd(*box, "AllowGrayed", 1);
  auto* qt = QtOf<QCheckBox>(box);
  std::vector<std::string> states;
  for (int i = 0; i < 3; ++i) {
    MouseClick(qt);
    states.push_back(Str(*box, "State"));
  }
  // QCheckBox by itself steps from unchecked to partially checked to checked; the order expected
  // here differs, so the control has to supply its own step.
  EXPECT_EQ(states, (std::vector<std::string>{"cbChecked", "cbGrayed", "cbUnchecked"}));
  EXPECT_EQ(clicks_.size(), 3u);
  clicks_.clear();
  qt->setCheckState(Qt::PartiallyChecked);  // grayed, as the user would step to it
  // Checked already reads 0 while grayed, so a write that compared only Checked would see no
  // change and raise nothing. The full state has to be compared: one event for graying, one for
  // this write, 2 in all.
  SetOrd(*box, "Checked", 0);
  EXPECT_EQ(clicks_.size(), 2u) << "grayed to unchecked is a change";
}

TEST_F(ControlsTest, ToggleBoxClicksOncePerChangeOfState) {
  TControl* toggle = Place("TToggleBox", "ToggleBox1");
  auto* qt = QtOf<QPushButton>(toggle);
  qt->click();
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(clicks_, Clicks{"ToggleBox1"});
  SetOrd(*toggle, "Checked", 1);
  EXPECT_EQ(clicks_.size(), 1u);
  SetOrd(*toggle, "Checked", 0);
  EXPECT_EQ(clicks_.size(), 2u);
}

TEST_F(ControlsTest, RadioButtonClicksWhenItBecomesChecked) {
  TControl* first = Place("TRadioButton", "Radio1");
  TControl* second = Place("TRadioButton", "Radio2");
  auto* qtFirst = QtOf<QRadioButton>(first);
  auto* qtSecond = QtOf<QRadioButton>(second);
  SetOrd(*first, "Checked", 1);
  EXPECT_EQ(clicks_, Clicks{"Radio1"});
  SetOrd(*first, "Checked", 1);
  EXPECT_EQ(clicks_, Clicks{"Radio1"}) << "already checked";
  MouseClick(qtSecond);
  EXPECT_TRUE(qtSecond->isChecked());
  EXPECT_FALSE(qtFirst->isChecked()) << "same parent, same group";
  EXPECT_EQ(clicks_, (Clicks{"Radio1", "Radio2"})) << "only the newly checked one";
  MouseClick(qtSecond);
  EXPECT_EQ(clicks_.size(), 2u) << "a click on the checked one changes nothing";
  // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so a plain call
  // would not do here; the autoExclusive check below makes sure that grouping is still on
  // afterwards.
  SetOrd(*second, "Checked", 0);
  EXPECT_FALSE(qtSecond->isChecked()) << "code can uncheck";
  EXPECT_TRUE(qtSecond->autoExclusive());
  EXPECT_EQ(clicks_.size(), 2u) << "becoming unchecked raises none";
}

TEST_F(ControlsTest, CheckedRadioButtonJoiningAGroupLeavesOneChecked) {
  TControl* first = Place("TRadioButton", "Radio1");
  SetOrd(*first, "Checked", 1);
  TControl* second = Make("TRadioButton", "Radio2");
  SetOrd(*second, "Checked", 1);
  // Both buttons are checked before they share a parent, so joining itself has to settle the
  // group: the newcomer keeps its check and Radio1 loses its own.
  second->SetParent(form_.get());
  EXPECT_EQ(Ord(*second, "Checked"), 1);
  EXPECT_EQ(Ord(*first, "Checked"), 0);
}

// Alignment is the caption's side: taLeftJustify puts the box (the button)
// at the right, where a click on it still toggles.
TEST_F(ControlsTest, AlignmentPutsTheCaptionOnEitherSideOfTheBox) {
  for (const std::string cls : {"TCheckBox", "TRadioButton"}) {
    SCOPED_TRACE(cls);
    TControl* control = Place(cls, "Sided" + cls);
    // Auto-sizing could change the width of 200 on which the limits 50 and 150 below depend.
    SetOrd(*control, "AutoSize", 0);
    control->SetBounds(0, 0, 200, 24);
    // Asks the style anew at each call, because a change of Alignment moves the box and a stored
    // rectangle would be stale. initFrom passes on the widget's rectangle and layout direction.
    auto indicator = [&] {
      auto* button = qobject_cast<QAbstractButton*>(control->Widget());
      QStyleOptionButton option;
      option.initFrom(button);
      const auto element = cls == "TCheckBox" ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
      return button->style()->subElementRect(element, &option, button);
    };
    EXPECT_EQ(Str(*control, "Alignment"), "taRightJustify");
    EXPECT_LT(indicator().right(), 50);
    SetStr(*control, "Alignment", "taLeftJustify");
    EXPECT_EQ(Str(*control, "Alignment"), "taLeftJustify");
    EXPECT_GT(indicator().left(), 150);
    // Aims at the box's new place, so the area that reacts to the mouse must have moved along with
    // it.
    MouseClick(control->Widget(), indicator().center());
    EXPECT_EQ(Ord(*control, "Checked"), 1);
    EXPECT_THROW(SetStr(*control, "Alignment", "taCenter"), EUnknownEnumValue) << "no centre beside a box";
  }
}

}  // namespace
