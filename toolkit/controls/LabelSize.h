#pragma once
// The size that QLabel::sizeHint gives a label that does not wrap, from one
// layout of its text. QLabel works out its size hint together with its
// minimum size hint, laying the text out three times; a label whose caption
// changes with every instruction pays that on each change.
#include <QLabel>
#include <QSize>
#include <optional>

// The label's size hint, the same as label.sizeHint(), when the label has
// QLabel's plain set-up: plain text that is not empty, no wrapping, frame,
// margin, indent, contents margins, minimum size or selectable text.
// Nothing for any other label, which asks QLabel itself.
std::optional<QSize> PlainLabelSizeHint(const QLabel& label);
