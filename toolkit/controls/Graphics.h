#pragma once
// Colours and cursors by the toolkit's numbers.
//
// A colour (TColor) is a 32-bit number: 0x00BBGGRR for a plain colour (blue in
// the high byte), 0x80000000 + index for a system colour (clBtnFace, clWindow,
// ...), which is taken from the application's palette, and clDefault for "the
// widget's own default look". A cursor (TCursor) is a small negative number
// (crArrow = -2, crIBeam = -4, ...); crDefault (0) is the widget's default.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QPalette>
#include <Qt>

class QWidget;

using TColor = int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor kSystemColorBase = static_cast<TColor>(0x80000000u);
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);

// The colour a TColor stands for; nullopt for clDefault and clNone (the
// widget keeps its default look).
std::optional<QColor> ColorToQColor(TColor color);
// The palette role that shows a system colour (clWindow -> Base, clBtnFace -> Button, ...).
QPalette::ColorRole SystemColorRole(int index);

// Shows `color` as the widget's `role` colour. Roles painted by the widget's
// parent (Window) need autoFillBackground, which `fill` grants; clDefault
// gives the role back its default from the application palette.
void ApplyColor(QWidget& widget, QPalette::ColorRole role, TColor color, bool fill);

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNW = -23;
constexpr TCursor crSizeN = -24;
constexpr TCursor crSizeNE = -25;
constexpr TCursor crSizeW = -26;
constexpr TCursor crSizeE = -27;
constexpr TCursor crSizeSW = -28;
constexpr TCursor crSizeS = -29;
constexpr TCursor crSizeSE = -30;

// Every cursor number the toolkit has, with its name and the Qt shape it
// shows (none for crDefault: the widget's own cursor), crDefault first.
struct TCursorInfo {
  TCursor Number;
  std::string_view Name;
  std::optional<Qt::CursorShape> Shape;
};
const std::vector<TCursorInfo>& Cursors();

// The Qt shape of a cursor number; nullopt for crDefault and for numbers the
// toolkit does not know (the widget then shows its default cursor).
std::optional<Qt::CursorShape> CursorShapeOf(int cursor);
// Shows the cursor on the widget (unknown numbers and crDefault: the default cursor).
void ApplyCursor(QWidget& widget, int cursor);
