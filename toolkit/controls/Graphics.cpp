/*
 * Turns the toolkit's colour and cursor numbers into Qt's and puts them on widgets. A colour
 * number resolves to a plain RGB value, to an entry of the application's palette, or to nothing,
 * in which case the widget's role goes back to its default. Cursor numbers go through one fixed
 * table, where a missing shape likewise means the widget's own cursor. Nothing here remembers
 * which number a widget was given.
 */
#include "toolkit/controls/Graphics.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

std::optional<QColor> ColorToQColor(TColor color) {
  // These two must be caught before the masking below: cut to their low 24 bits, clDefault would
  // come out black and clNone white.
  if (color == clDefault || color == clNone) return std::nullopt;
  const uint32_t bits = static_cast<uint32_t>(color);
  // The palette is read at the time of the call, so the result is a fixed colour. For example
  // 0x8000000F has index 15 and gives the Button colour.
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

// Changes one role in a copy of the widget's palette, so colours set earlier for other roles stay.
void ApplyColor(QWidget& widget, QPalette::ColorRole role, TColor color, bool fill) {
  QPalette palette = widget.palette();
  const std::optional<QColor> shown = ColorToQColor(color);
  palette.setColor(role, shown ? *shown : QApplication::palette(&widget).color(role));
  widget.setPalette(palette);
  // Only the Window role touches the fill flag, so setting a text colour leaves the background as
  // it was. Without a colour the fill is switched off even when `fill` is true.
  if (role == QPalette::Window) widget.setAutoFillBackground(shown.has_value() && fill);
}

const std::vector<TCursorInfo>& Cursors() {
  // Built at the first call and shared afterwards. Several numbers show the same shape, so a shape
  // does not lead back to one number. crSize has no row, being equal to crSizeAll.
  static const std::vector<TCursorInfo> cursors{
      {crDefault, "crDefault", std::nullopt},
      {crNone, "crNone", Qt::BlankCursor},
      {crArrow, "crArrow", Qt::ArrowCursor},
      {crCross, "crCross", Qt::CrossCursor},
      {crIBeam, "crIBeam", Qt::IBeamCursor},
      {crSizeNESW, "crSizeNESW", Qt::SizeBDiagCursor},
      {crSizeNS, "crSizeNS", Qt::SizeVerCursor},
      {crSizeNWSE, "crSizeNWSE", Qt::SizeFDiagCursor},
      {crSizeWE, "crSizeWE", Qt::SizeHorCursor},
      {crUpArrow, "crUpArrow", Qt::UpArrowCursor},
      {crHourGlass, "crHourGlass", Qt::WaitCursor},
      {crDrag, "crDrag", Qt::DragMoveCursor},
      {crNoDrop, "crNoDrop", Qt::ForbiddenCursor},
      {crHSplit, "crHSplit", Qt::SplitHCursor},
      {crVSplit, "crVSplit", Qt::SplitVCursor},
      {crMultiDrag, "crMultiDrag", Qt::DragCopyCursor},
      {crSQLWait, "crSQLWait", Qt::WaitCursor},
      {crNo, "crNo", Qt::ForbiddenCursor},
      {crAppStart, "crAppStart", Qt::BusyCursor},
      {crHelp, "crHelp", Qt::WhatsThisCursor},
      {crHandPoint, "crHandPoint", Qt::PointingHandCursor},
      {crSizeAll, "crSizeAll", Qt::SizeAllCursor},
      {crSizeNW, "crSizeNW", Qt::SizeFDiagCursor},
      {crSizeN, "crSizeN", Qt::SizeVerCursor},
      {crSizeNE, "crSizeNE", Qt::SizeBDiagCursor},
      {crSizeW, "crSizeW", Qt::SizeHorCursor},
      {crSizeE, "crSizeE", Qt::SizeHorCursor},
      {crSizeSW, "crSizeSW", Qt::SizeBDiagCursor},
      {crSizeS, "crSizeS", Qt::SizeVerCursor},
      {crSizeSE, "crSizeSE", Qt::SizeFDiagCursor},
  };
  return cursors;
}

// Takes an int, wider than TCursor, so that an out-of-range number such as 65534 matches nothing
// instead of wrapping to -2, crArrow.
std::optional<Qt::CursorShape> CursorShapeOf(int cursor) {
  for (const TCursorInfo& known : Cursors())
    if (known.Number == cursor) return known.Shape;
  return std::nullopt;  // numbers the toolkit has no cursor for
}

// crNone has a shape, the blank one, and so hides the pointer, while crDefault has none and takes
// the unset branch.
void ApplyCursor(QWidget& widget, int cursor) {
  if (const std::optional<Qt::CursorShape> shape = CursorShapeOf(cursor))
    widget.setCursor(*shape);
  else
    widget.unsetCursor();
}
