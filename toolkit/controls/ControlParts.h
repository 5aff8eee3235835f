#pragma once
// The small objects behind a control's class-kind properties (Font,
// Constraints, BorderSpacing, the four anchor sides, ChildSizing, a form's
// scroll bars and icon). They carry no settings of their own yet: their
// address is their identity, which the property listing shows. They are
// members of the control, so they cost no allocation.
#include "toolkit/runtime/Object.h"

class TFont : public TObject {};
class TSizeConstraints : public TObject {};
class TControlBorderSpacing : public TObject {};
class TAnchorSide : public TObject {};
class TControlChildSizing : public TObject {};
class TControlScrollBar : public TObject {};
class TIcon : public TObject {};

struct TControlParts {
  TFont Font;
  TSizeConstraints Constraints;
  TControlBorderSpacing BorderSpacing;
  TAnchorSide AnchorSideLeft, AnchorSideTop, AnchorSideRight, AnchorSideBottom;
  TControlChildSizing ChildSizing;
};
