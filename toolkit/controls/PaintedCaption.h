#pragma once
// Painting a caption far longer than a widget can show. Qt lays out a
// caption's whole text in every painting of its widget, and a painting
// repaints every widget stacked under the changed region: a few hundred
// stacked widgets with captions of 100,000 characters held the server for
// seconds in each painting. A character is at least a pixel wide (but for
// marks that combine with the one before, and the && that shows one &), so
// no more than about as many characters as the painted area has pixels can
// show; at most twice that many are laid out and painted, and for a caption
// that begins at the left edge only the start that reaches past the painted
// area. The widget keeps its whole text: what it reads back and
// its size (which follows the whole text) stay as they are.
#include <QPaintEvent>
#include <QString>
#include <QWidget>
#include <optional>

enum class TCaptionPlace {
  kFromTheLeft,  // begins at the left edge: what shows depends only on the painted area
  kCentred,      // centred in the widget: what shows depends on the whole width
};

// The part of `caption` to paint in `event` of `widget`, or nothing when the
// whole caption is no longer than that part (then Qt paints as ever).
std::optional<QString> PaintedCaption(const QString& caption, const QWidget& widget, const QPaintEvent& event,
                                      TCaptionPlace place);
