// TLabel, TStaticText, TGroupBox and TScrollBar: captions, client area, range
// and position are the Qt widgets'.
#include <gtest/gtest.h>

#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QTransform>
#include <string>

#include "ControlsTestFixture.h"

namespace {

TEST_F(ControlsTest, ScrollBarRangeAndPosition) {
  TControl* bar = Place("TScrollBar", "ScrollBar1");
  auto* qt = QtOf<QScrollBar>(bar);
  EXPECT_EQ(qt->orientation(), Qt::Horizontal);
  EXPECT_EQ(Str(*bar, "Kind"), "sbHorizontal");
  EXPECT_EQ(Ord(*bar, "Min"), 0);
  EXPECT_EQ(Ord(*bar, "Max"), 100);
  EXPECT_EQ(Ord(*bar, "SmallChange"), 1);
  EXPECT_EQ(Ord(*bar, "LargeChange"), 1);
  SetOrd(*bar, "Position", 40);
  EXPECT_EQ(qt->value(), 40);
  // The range is 0 to 100 here, so 500 is accepted and cut to 100; nothing is raised, unlike a
  // list index out of range.
  SetOrd(*bar, "Position", 500);
  EXPECT_EQ(Ord(*bar, "Position"), 100) << "kept within the range";
  // Lowering Max moves the position too: it stood at 100 and must become 20 without being written.
  SetOrd(*bar, "Max", 20);
  EXPECT_EQ(Ord(*bar, "Position"), 20);
  SetOrd(*bar, "LargeChange", 5);
  EXPECT_EQ(qt->pageStep(), 5);
}

TEST_F(ControlsTest, LabelAndStaticTextShowTheirCaptionAsPlainText) {
  TControl* label = Place("TLabel", "Label1");
  TControl* text = Place("TStaticText", "StaticText1");
  for (TControl* control : {label, text}) {
    // With QLabel's default format, text that looks like HTML is rendered as rich text and would
    // appear bold without its tags. Forcing plain text keeps captions literal.
    SetStr(*control, "Caption", "<b>bold?</b>");
    auto* qt = QtOf<QLabel>(control);
    EXPECT_EQ(qt->textFormat(), Qt::PlainText);
    EXPECT_EQ(qt->text(), "<b>bold?</b>");
  }
  EXPECT_NE(QtOf<QLabel>(text)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Str(*label, "Layout"), "tlTop");
  SetOrd(*label, "WordWrap", 1);
  EXPECT_TRUE(QtOf<QLabel>(label)->wordWrap());
}

TEST_F(ControlsTest, GroupBoxCaptionAndClientArea) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  auto* qt = QtOf<QGroupBox>(group);
  EXPECT_EQ(qt->title(), "GroupBox1");
  // The room taken by frame and title depends on style and font, so it is measured here and used
  // below in place of fixed numbers.
  const int frameWidth = Ord(*group, "Width") - Ord(*group, "ClientWidth");
  const int frameHeight = Ord(*group, "Height") - Ord(*group, "ClientHeight");
  EXPECT_GT(frameHeight, 0) << "the title takes room";
  // Writing a client size resizes the whole control. A client width of 200 must give an outer
  // width of 200 plus the frame measured above, which also shows that the frame doesn't vary with
  // the size.
  SetOrd(*group, "ClientWidth", 200);
  SetOrd(*group, "ClientHeight", 100);
  EXPECT_EQ(Ord(*group, "Width"), 200 + frameWidth);
  EXPECT_EQ(Ord(*group, "Height"), 100 + frameHeight);
}

TEST_F(ControlsTest, TransparentLabelsShowNoBackground) {
  TControl* label = Place("TLabel", "Label1");
  // Colours hold red in the lowest byte, so 0x0000FF is the pure red that QColor(255, 0, 0) names
  // below. It is set while the label is still transparent and must be there once transparency is
  // switched off.
  SetOrd(*label, "Color", 0x0000FF);
  EXPECT_FALSE(label->Widget()->autoFillBackground()) << "Transparent by default";
  SetOrd(*label, "Transparent", 0);
  EXPECT_TRUE(label->Widget()->autoFillBackground());
  EXPECT_EQ(label->Widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
}

// The look of a control as painted now.
QImage LookOf(TControl* control) { return control->Widget()->grab().toImage(); }

// Four labels of each class are compared by width and by pixels. Comparing two controls painted in
// the same run avoids stored reference images, which would depend on font and style.
TEST_F(ControlsTest, ShowAccelCharTurnsAnAmpersandIntoTheMnemonic) {
  for (const std::string cls : {"TLabel", "TStaticText"}) {
    SCOPED_TRACE(cls);
    // AutoSize goes on first so that the width follows the caption. ShowAccelChar is set after the
    // caption, so the control has to measure and paint again when only that switch changes.
    auto place = [&](const std::string& name, const std::string& caption, int showAccelChar) {
      TControl* control = Place(cls, name);
      SetOrd(*control, "AutoSize", 1);
      SetStr(*control, "Caption", caption);
      SetOrd(*control, "ShowAccelChar", showAccelChar);
      return control;
    };
    TControl* doubled = place(cls + "Doubled", "A&&B", 1);
    TControl* literal = place(cls + "Literal", "A&B", 0);
    TControl* marked = place(cls + "Marked", "&Open", 1);
    TControl* shown = place(cls + "Shown", "&Open", 0);
    EXPECT_EQ(Ord(*marked, "ShowAccelChar"), 1);
    EXPECT_EQ(Ord(*shown, "ShowAccelChar"), 0);
    EXPECT_EQ(Str(*marked, "Caption"), "&Open") << "the caption reads back as written";
    // && shows one &, as a caption without mnemonics shows it.
    EXPECT_EQ(Ord(*doubled, "Width"), Ord(*literal, "Width"));
    // Equal widths could hide different text, so the pixels are compared as well.
    EXPECT_EQ(LookOf(doubled), LookOf(literal));
    // The & itself takes no room once it marks the mnemonic.
    EXPECT_LT(Ord(*marked, "Width"), Ord(*shown, "Width"));
    EXPECT_NE(LookOf(marked), LookOf(shown));
    // Existing controls are now switched over: "shown" has to end up looking like "marked", which
    // had the setting from the start.
    SetOrd(*shown, "ShowAccelChar", 1);
    EXPECT_EQ(LookOf(marked), LookOf(shown)) << "switched on after the caption";
    // Puts "shown" back, then turns "marked" into a second "A&B" without mnemonics, to be compared
    // with "literal".
    SetOrd(*shown, "ShowAccelChar", 0);
    SetStr(*marked, "Caption", "A&B");
    SetOrd(*marked, "ShowAccelChar", 0);
    EXPECT_EQ(LookOf(marked), LookOf(literal)) << "switched off after the caption";
  }
}

TEST_F(ControlsTest, WordWrapBreaksALabelsCaptionAtItsWidth) {
  TControl* label = Place("TLabel", "Label1");
  SetStr(*label, "Caption", "one two three four five six");
  // Taken before wrapping is on, as the unit for the checks below; the line height itself depends
  // on the font.
  const int oneLine = Ord(*label, "Height");
  SetOrd(*label, "Width", 40);
  SetOrd(*label, "WordWrap", 1);
  EXPECT_EQ(Ord(*label, "Width"), 40) << "a wrapping label keeps its width";
  EXPECT_GE(Ord(*label, "Height"), 3 * oneLine) << "and grows a line for each word that fits no more";
  // Wrapping must be fully undone: the height returns to that of one line.
  SetOrd(*label, "WordWrap", 0);
  EXPECT_EQ(Ord(*label, "Height"), oneLine);
}

// Qt has a single number, pageStep, for both the length of the thumb and the size of a page step.
// Here they are two properties: PageSize changes the painted thumb and LargeChange the step, and
// the test checks that neither disturbs the other.
TEST_F(ControlsTest, ScrollBarPageSizeIsTheThumbAndLargeChangeTheStep) {
  TControl* bar = Place("TScrollBar", "ScrollBar1");
  auto* qt = QtOf<QScrollBar>(bar);
  SetOrd(*bar, "Width", 200);
  EXPECT_EQ(Ord(*bar, "PageSize"), 0);
  // The look with PageSize 0 and Position 0, needed again further down.
  const QImage shortThumb = LookOf(bar);
  SetOrd(*bar, "PageSize", 50);
  EXPECT_EQ(Ord(*bar, "PageSize"), 50);
  EXPECT_NE(LookOf(bar), shortThumb) << "a longer thumb";
  EXPECT_EQ(qt->pageStep(), 1) << "LargeChange is untouched";
  SetOrd(*bar, "LargeChange", 7);
  // Triggers the step a click beside the thumb would make. From 0 with a LargeChange of 7 the
  // position becomes 7; PageSize, at 50, plays no part in it.
  qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Ord(*bar, "Position"), 7);
  EXPECT_EQ(Ord(*bar, "PageSize"), 50);
  SetOrd(*bar, "PageSize", 0);
  // The picture includes where the thumb stands, so the position must go back from 7 to 0 before
  // the looks can match. LargeChange is still 7, not the 1 of the first picture, so the match also
  // shows that it doesn't affect the thumb.
  SetOrd(*bar, "Position", 0);
  EXPECT_EQ(LookOf(bar), shortThumb);
  SetOrd(*bar, "PageSize", -5);
  EXPECT_EQ(Ord(*bar, "PageSize"), 0) << "below 0: the shortest thumb";
}

// Alignment and Layout place the caption in a label wider and higher than
// it; a static text's caption moves within its frame.
TEST_F(ControlsTest, AlignmentAndLayoutPlaceTheCaption) {
  for (const std::string cls : {"TLabel", "TStaticText"}) {
    SCOPED_TRACE(cls);
    TControl* control = Place(cls, "Aligned" + cls);
    // With AutoSize on, the control could shrink to its caption and leave no room in which
    // alignment would show.
    SetOrd(*control, "AutoSize", 0);
    SetStr(*control, "Caption", "ii");
    control->SetBounds(0, 0, 300, 60);
    // Four pixels are taken off each side to keep a static text's frame out of the picture;
    // otherwise its lines would count as ink at both edges.
    const QRect inside = control->Widget()->contentsRect().adjusted(4, 4, -4, -4);
    auto ink = [&] { return InkColumns(Rendered(control->Widget()).copy(inside)); };
    SetStr(*control, "Alignment", "taLeftJustify");
    const auto left = ink();
    SetStr(*control, "Alignment", "taCenter");
    const auto centre = ink();
    SetStr(*control, "Alignment", "taRightJustify");
    const auto right = ink();
    EXPECT_EQ(Str(*control, "Alignment"), "taRightJustify");
    // A negative column would satisfy the upper bound that follows, so it is ruled out first.
    ASSERT_GE(left.first, 0);
    // The label's strip is 300 - 8 = 292 pixels wide, which puts the quarter marks at 73 and 219.
    // The narrow caption must lie left of the first, between the two, or right of the second.
    EXPECT_LT(left.last, inside.width() / 4);
    EXPECT_GT(centre.first, inside.width() / 4);
    EXPECT_LT(centre.last, inside.width() * 3 / 4);
    EXPECT_GT(right.first, inside.width() * 3 / 4);
  }
  TControl* label = Place("TLabel", "Laid");
  SetOrd(*label, "AutoSize", 0);
  label->SetBounds(0, 0, 60, 300);
  // InkColumns looks at columns only, so the picture is turned to measure rows. A label 60 wide
  // and 300 high becomes an image 300 wide, in which row y appears at column 299 - y.
  auto inkRows = [&] {
    // Columns of the turned image are the rows of the label.
    return InkColumns(Rendered(label->Widget()).transformed(QTransform().rotate(90)));
  };
  SetStr(*label, "Layout", "tlBottom");
  EXPECT_EQ(Str(*label, "Layout"), "tlBottom");
  EXPECT_EQ(Str(*label, "Alignment"), "taLeftJustify") << "the horizontal alignment stays";
  const auto bottom = inkRows();
  SetStr(*label, "Layout", "tlTop");
  const auto top = inkRows();
  // Turned a quarter clockwise, the label's bottom is the image's left.
  ASSERT_GE(bottom.first, 0);
  // Columns below 100 are the label's lowest hundred rows and columns above 200 its highest
  // hundred, which leaves a wide gap between the two layouts whatever the font.
  EXPECT_LT(bottom.last, 100);
  EXPECT_GT(top.first, 200);
}

}  // namespace
