#pragma once
// The small objects behind a control's class-kind properties (Font,
// Constraints, BorderSpacing, the four anchor sides, ChildSizing, a form's
// scroll bars and icon). Their address is their identity, which the property
// listing shows. They are members of the control, so they cost no allocation.
// The font carries settings that act on the control's widget; the others
// carry none yet.
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/runtime/Object.h"

class QWidget;

// The font of a control's text: size in points, styles, family name and
// colour, each read back as written. Its defaults (size 0, name "default",
// colour clDefault) are the application's font and text colour. A font set
// on a group box or the form is taken by the controls inside that set none.
class TFont : public TObject {
 public:
  void Attach(QWidget* widget) { widget_ = widget; }
  // Called after every change (a control that sizes itself to its text does so).
  std::function<void()> OnChange;

  int Size() const { return size_; }
  void SetSize(int points);  // 0 (or less): the default size
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  bool Italic() const { return italic_; }
  void SetItalic(bool italic);
  bool Underline() const { return underline_; }
  void SetUnderline(bool underline);
  std::string Name() const { return name_; }
  void SetName(const std::string& name);  // "default" or empty: the default family
  int32_t Color() const { return color_; }  // a TColor
  void SetColor(int32_t color);

 private:
  void Apply();
  QWidget* widget_ = nullptr;
  int size_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
  std::string name_ = "default";
  int32_t color_ = 0x20000000;  // clDefault
};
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
