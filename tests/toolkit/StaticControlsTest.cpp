// TLabel, TStaticText, TGroupBox and TScrollBar: captions, client area, range
// and position are the Qt widgets'.
#include <gtest/gtest.h>

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>

#include "ControlsTestFixture.h"

namespace {

// Places controls by class name, writes their properties through SetOrd and SetStr, and reads the
// result back through Ord and Str or from the Qt widget that QtOf returns. Steps within a test
// build on each other, as the scroll bar's range checks start from the position the step before
// left.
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
  SetOrd(*bar, "Position", 500);
  EXPECT_EQ(Ord(*bar, "Position"), 100) << "kept within the range";
  // Position stands at 100 here; lowering Max alone has to pull it down to 20.
  SetOrd(*bar, "Max", 20);
  EXPECT_EQ(Ord(*bar, "Position"), 20);
  SetOrd(*bar, "LargeChange", 5);
  EXPECT_EQ(qt->pageStep(), 5);
}

TEST_F(ControlsTest, LabelAndStaticTextShowTheirCaptionAsPlainText) {
  TControl* label = Place("TLabel", "Label1");
  TControl* text = Place("TStaticText", "StaticText1");
  for (TControl* control : {label, text}) {
    SetStr(*control, "Caption", "<b>bold?</b>");
    auto* qt = QtOf<QLabel>(control);
    // text() returns the tags under any format, so this is the check that proves they aren't
    // rendered as bold.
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
  // The frame's size depends on style and font, so it is measured: if it takes 20 in height, a
  // ClientHeight of 100 must give a Height of 120.
  const int frameWidth = Ord(*group, "Width") - Ord(*group, "ClientWidth");
  const int frameHeight = Ord(*group, "Height") - Ord(*group, "ClientHeight");
  EXPECT_GT(frameHeight, 0) << "the title takes room";
  SetOrd(*group, "ClientWidth", 200);
  SetOrd(*group, "ClientHeight", 100);
  EXPECT_EQ(Ord(*group, "Width"), 200 + frameWidth);
  EXPECT_EQ(Ord(*group, "Height"), 100 + frameHeight);
}

TEST_F(ControlsTest, TransparentLabelsShowNoBackground) {
  TControl* label = Place("TLabel", "Label1");
  // Red is the low byte of Color, so 0x0000FF is QColor(255, 0, 0).
  SetOrd(*label, "Color", 0x0000FF);
  EXPECT_FALSE(label->Widget()->autoFillBackground()) << "Transparent by default";
  SetOrd(*label, "Transparent", 0);
  EXPECT_TRUE(label->Widget()->autoFillBackground());
  EXPECT_EQ(label->Widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
}

}  // namespace
