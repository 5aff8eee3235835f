// One text layout for the size hint of a plain, non-wrapping label.
#include "toolkit/controls/LabelSize.h"

#include <QStyle>
#include <QStyleOption>

std::optional<QSize> PlainLabelSizeHint(const QLabel& label) {
  const QString text = label.text();
  if (text.isEmpty() || label.wordWrap() || label.textFormat() != Qt::PlainText || label.frameWidth() != 0 ||
      label.margin() != 0 || label.indent() >= 0 || label.contentsMargins() != QMargins() ||
      label.minimumSize() != QSize(0, 0) ||
      (label.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
    return std::nullopt;
  // As QLabel measures the text for its size hint: within 2000 pixels each
  // way, tabs expanded, centring turned off, and the mnemonic's & left out
  // when the label has a buddy and its text holds an &.
  const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  int flags = static_cast<int>(QStyle::visualAlignment(direction, label.alignment()) &
                               ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
              Qt::TextExpandTabs;
  if (label.buddy() && text.contains(u'&')) {
    flags |= Qt::TextShowMnemonic;
    QStyleOption option;
    option.initFrom(&label);
    if (!label.style()->styleHint(QStyle::SH_UnderlineShortcut, &option, &label)) flags |= Qt::TextHideMnemonic;
  }
  const QRect bounds = label.fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text);
  return bounds.size();
}
