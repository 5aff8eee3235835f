#pragma once
// The Qt counterparts of the enumeration values that the controls act on:
// alignments, character cases, border styles, scroll bar styles. Each takes
// a value name of its type (raising EUnknownEnumValue for any other) or
// gives one back.
#include <QFrame>
#include <Qt>
#include <string>

#include "toolkit/controls/LineEditWidget.h"

// TAlignment (and TLeftRight): taLeftJustify, taRightJustify, taCenter.
Qt::Alignment HorizontalAlignment(const std::string& alignment);
std::string AlignmentName(Qt::Alignment alignment);

// TEditCharCase: ecNormal, ecUpperCase, ecLowerCase.
TLineEditWidget::TCharCase CharCaseOf(const std::string& charCase);
std::string CharCaseName(TLineEditWidget::TCharCase charCase);

// TBorderStyle: bsSingle draws the frame, bsNone none.
bool HasFrame(const std::string& borderStyle);
// A framed widget's frame: as the widget had it with bsSingle, none with bsNone.
std::string FrameBorderStyle(const QFrame& frame);
void SetFrameBorderStyle(QFrame& frame, const std::string& borderStyle);

// TScrollStyle: which scroll bars show, always or as needed.
struct TScrollBarPolicies {
  Qt::ScrollBarPolicy Horizontal, Vertical;
};
TScrollBarPolicies ScrollBarPoliciesOf(const std::string& scrollStyle);
