// The Qt counterparts of enumeration values.
#include "toolkit/controls/EnumValues.h"

#include "toolkit/runtime/TypInfo.h"

// Translates enumeration value names into Qt settings and back. Names are first turned into their
// ordinals by EnumOrdinal, and the first value of a type, ordinal 0, mostly falls to a switch's
// default. The way back looks only at the Qt value, so nothing is remembered here between calls.
Qt::Alignment HorizontalAlignment(const std::string& alignment) {
  switch (EnumOrdinal("TAlignment", alignment)) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

std::string AlignmentName(Qt::Alignment alignment) {
  // The vertical part is dropped first: AlignRight with AlignVCenter still gives taRightJustify.
  const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
  if (h & Qt::AlignRight) return "taRightJustify";
  if (h & Qt::AlignHCenter) return "taCenter";
  return "taLeftJustify";
}

TLineEditWidget::TCharCase CharCaseOf(const std::string& charCase) {
  switch (EnumOrdinal("TEditCharCase", charCase)) {
    case 1: return TLineEditWidget::TCharCase::Upper;
    case 2: return TLineEditWidget::TCharCase::Lower;
    default: return TLineEditWidget::TCharCase::Normal;
  }
}

std::string CharCaseName(TLineEditWidget::TCharCase charCase) {
  switch (charCase) {
    case TLineEditWidget::TCharCase::Upper: return "ecUpperCase";
    case TLineEditWidget::TCharCase::Lower: return "ecLowerCase";
    default: return "ecNormal";
  }
}

// bsNone is ordinal 0.
bool HasFrame(const std::string& borderStyle) { return EnumOrdinal("TBorderStyle", borderStyle) != 0; }

std::string FrameBorderStyle(const QFrame& frame) {
  // Any shape other than NoFrame reads as bsSingle, not just the StyledPanel set below.
  return frame.frameShape() == QFrame::NoFrame ? "bsNone" : "bsSingle";
}

void SetFrameBorderStyle(QFrame& frame, const std::string& borderStyle) {
  frame.setFrameShape(HasFrame(borderStyle) ? QFrame::StyledPanel : QFrame::NoFrame);
}

TScrollBarPolicies ScrollBarPoliciesOf(const std::string& scrollStyle) {
  constexpr Qt::ScrollBarPolicy off = Qt::ScrollBarAlwaysOff, on = Qt::ScrollBarAlwaysOn,
                                needed = Qt::ScrollBarAsNeeded;
  // The pairs are in the struct's order, horizontal before vertical: ssVertical has ordinal 2 and
  // gives {off, on}.
  switch (EnumOrdinal("TScrollStyle", scrollStyle)) {
    case 1: return {on, off};          // ssHorizontal
    case 2: return {off, on};          // ssVertical
    case 3: return {on, on};           // ssBoth
    case 4: return {needed, off};      // ssAutoHorizontal
    case 5: return {off, needed};      // ssAutoVertical
    case 6: return {needed, needed};   // ssAutoBoth
    default: return {off, off};        // ssNone
  }
}
