#include "toolkit/Graphics.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

std::optional<QColor> ColorToQColor(TColor color) {
  // Must come before the decoding below: by their low 24 bits clNone (0x1FFFFFFF) would come out
  // white and clDefault (0x20000000) black.
  if (color == clDefault || color == clNone) return std::nullopt;
  const uint32_t bits = static_cast<uint32_t>(color);
  // The high byte must be exactly 0x80, and only the low byte is the index: clBtnFace, 0x8000000F,
  // gives 15 and so the Button role.
  if ((bits & 0xFF000000u) == 0x80000000u) return QApplication::palette().color(SystemColorRole(bits & 0xFFu));
  // Plain colours keep red in the low byte; other high bytes (palette-relative
  // forms) are shown by their low 24 bits.
  return QColor(bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
}

QPalette::ColorRole SystemColorRole(int index) {
  switch (index) {
    case 5: return QPalette::Base;                // clWindow
    case 6: return QPalette::Shadow;              // clWindowFrame
    case 7: return QPalette::WindowText;          // clMenuText
    case 8: return QPalette::Text;                // clWindowText
    case 9: return QPalette::HighlightedText;     // clCaptionText
    case 13: return QPalette::Highlight;          // clHighlight
    case 14: return QPalette::HighlightedText;    // clHighlightText
    case 15: return QPalette::Button;             // clBtnFace
    case 16: return QPalette::Dark;               // clBtnShadow
    case 17: return QPalette::PlaceholderText;    // clGrayText
    case 18: return QPalette::ButtonText;         // clBtnText
    case 19: return QPalette::WindowText;         // clInactiveCaptionText
    case 20: return QPalette::Light;              // clBtnHighlight
    case 21: return QPalette::Shadow;             // cl3DDkShadow
    case 22: return QPalette::Midlight;           // cl3DLight
    case 23: return QPalette::ToolTipText;        // clInfoText
    case 24: return QPalette::ToolTipBase;        // clInfoBk
    case 26: return QPalette::Link;               // clHotLight
    case 29: return QPalette::Highlight;          // clMenuHighlight
    case 12: return QPalette::Mid;                // clAppWorkspace
    default: return QPalette::Window;             // scroll bar, background, captions, borders, menu, form
  }
}

void ApplyColor(QWidget& widget, QPalette::ColorRole role, TColor color, bool fill) {
  QPalette palette = widget.palette();
  const std::optional<QColor> shown = ColorToQColor(color);
  // The palette asked for is the one Qt holds for this widget's class, which can differ from the
  // general application palette.
  palette.setColor(role, shown ? *shown : QApplication::palette(&widget).color(role));
  widget.setPalette(palette);
  // With clDefault or clNone the fill goes off even when `fill` is true, so the parent's
  // background shows through. Other roles leave the flag as it was.
  if (role == QPalette::Window) widget.setAutoFillBackground(shown.has_value() && fill);
}

std::optional<Qt::CursorShape> CursorShapeOf(int cursor) {
  switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crArrow: return Qt::ArrowCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: case crSizeNE: case crSizeSW: return Qt::SizeBDiagCursor;
    case crSizeNS: case crSizeN: case crSizeS: return Qt::SizeVerCursor;
    case crSizeNWSE: case crSizeNW: case crSizeSE: return Qt::SizeFDiagCursor;
    case crSizeWE: case crSizeW: case crSizeE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crSQLWait: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return std::nullopt;  // crDefault and numbers the toolkit has no cursor for
  }
}

// The condition tests whether a shape is present, not its value, so crArrow is set although
// Qt::ArrowCursor is 0. After unsetCursor the widget shows its parent's cursor.
void ApplyCursor(QWidget& widget, int cursor) {
  if (const std::optional<Qt::CursorShape> shape = CursorShapeOf(cursor))
    widget.setCursor(*shape);
  else
    widget.unsetCursor();
}
