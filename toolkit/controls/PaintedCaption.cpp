// The part of a long caption that a painting can show.
#include "toolkit/controls/PaintedCaption.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// The first `count` characters, never half of a surrogate pair.
QString Start(const QString& caption, qsizetype count) {
  if (count < caption.size() && count > 0 && caption.at(count - 1).isHighSurrogate()) ++count;
  return caption.left(count);
}

}  // namespace

std::optional<QString> PaintedCaption(const QString& caption, const QWidget& widget, const QPaintEvent& event,
                                      TCaptionPlace place) {
  // A right-to-left caption is placed from the right edge: its part must not
  // depend on the painted area either.
  const bool fixed = place == TCaptionPlace::kCentred || caption.isRightToLeft();
  const int pixels = std::max(fixed ? widget.width() : event.rect().right() + 1, 0);
  // Twice as many characters as pixels (a && shows one &), and slack for a
  // glyph that reaches past its advance.
  const qsizetype most = 2 * static_cast<qsizetype>(pixels) + 4;
  if (caption.size() <= most) return std::nullopt;
  if (fixed) return Start(caption, most);
  // From the left edge, the start that reaches past the painted area will do:
  // it is found by measuring ever longer starts, far fewer characters than
  // `most` for a caption of ordinary letters. A few more characters keep
  // the glyphs at the end of the painted area as the whole caption shapes them.
  const QFontMetrics metrics = widget.fontMetrics();
  for (qsizetype count = 32; count < most; count *= 2) {
    const QString start = Start(caption, count);
    const int needed = (start.contains(u'&') ? 2 : 1) * (pixels + 2);
    if (metrics.horizontalAdvance(start) >= needed) return Start(caption, count + 8);
  }
  return Start(caption, most);
}
