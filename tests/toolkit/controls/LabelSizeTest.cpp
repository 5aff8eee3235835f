// The size hint of a plain label from one text layout is QLabel's own, for
// every kind of caption and set-up a label can have; other labels get none.
#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/LabelSize.h"

namespace {

// A label set up as the toolkit's TLabel: plain text, left and top, its own
// buddy (the & marks the mnemonic).
std::unique_ptr<QLabel> PlainLabel(bool ownBuddy) {
  auto label = std::make_unique<QLabel>();
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // QLabel treats & as a mnemonic mark only when it has a buddy. With one, "&File" is measured as
  // "File"; without one the & is measured as a character too. The buddy is a plain pointer and
  // changes nothing about who owns the label.
  if (ownBuddy) label->setBuddy(label.get());
  return label;
}

// Chosen for what can change a measured size: mnemonic marks, doubled or at the very end, line
// breaks, one of them trailing, tabs, blanks alone, right-to-left scripts, a character outside the
// basic plane and a line of 300 letters.
const std::vector<QString> kTexts = {
    "Hello",       "Hello0",          "Label1",         "x",        "Hello World, and more words here",
    "&File",       "Save && close",   "&&",             "a&",       "line one\nline two",
    "tab\there",   "\u00fcber gro\u00df", "\u20ac 10",  "\u05e9\u05dc\u05d5\u05dd",  // Hebrew: right to left
    "\u0645\u0631\u062d\u0628\u0627 abc",                 "\U0001F600 smile", "   ", "trailing \n",
    QString(300, 'w'),
};

struct LabelSetUp {
  const char* title;
  bool ownBuddy;
  // May be null, which leaves the label as PlainLabel made it. The first test checks for that
  // before the call; the set-ups of the second test all have a function.
  std::function<void(QLabel&)> change;
};

// Seven set-ups times nineteen texts give 133 labels. QLabel's own sizeHint() is the expected
// value, so no pixel numbers are written down and the test holds for whatever font and style it
// runs with.
TEST(PlainLabelSizeHint, EqualsQLabelsSizeHint) {
  const std::vector<LabelSetUp> setUps = {
      {"with its own buddy", true, nullptr},
      {"without a buddy", false, nullptr},
      {"bold large font", true,
       [](QLabel& l) {
         QFont font = l.font();
         font.setBold(true);
         font.setPointSize(20);
         l.setFont(font);
       }},
      {"italic small font", false,
       [](QLabel& l) {
         QFont font = l.font();
         font.setItalic(true);
         font.setPointSize(7);
         l.setFont(font);
       }},
      {"right and bottom", true, [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
      {"centred", true, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
      {"right to left", true, [](QLabel& l) { l.setLayoutDirection(Qt::RightToLeft); }},
  };
  for (const LabelSetUp& setUp : setUps) {
    for (const QString& text : kTexts) {
      // A new label for each pair, because QLabel keeps its computed size hint; nothing measured
      // for one text can reach the next.
      std::unique_ptr<QLabel> label = PlainLabel(setUp.ownBuddy);
      // Calling an empty std::function throws, and the first two set-ups have none.
      if (setUp.change) setUp.change(*label);
      label->setText(text);
      // Asked before the label's own sizeHint() is called, so the result doesn't lean on a hint
      // QLabel has already worked out.
      const std::optional<QSize> hint = PlainLabelSizeHint(*label);
      ASSERT_TRUE(hint.has_value()) << setUp.title << ": " << text.toStdString() << " " << hint->width() << "x" << hint->height() << " vs " << label->sizeHint().width() << "x" << label->sizeHint().height();
      EXPECT_EQ(*hint, label->sizeHint()) << setUp.title << ": " << text.toStdString() << " " << hint->width() << "x" << hint->height() << " vs " << label->sizeHint().width() << "x" << label->sizeHint().height();
    }
  }
}

// Each set-up departs from the plain label in one respect, which shows that each condition is
// enough by itself to give no hint. An empty optional is the answer that sends the caller to
// QLabel. A new kind of label that the single text layout can't measure belongs in this list.
TEST(PlainLabelSizeHint, OtherLabelsAskQLabel) {
  const std::vector<LabelSetUp> setUps = {
      {"empty text", true, [](QLabel& l) { l.setText(QString()); }},
      {"wrapping", true, [](QLabel& l) { l.setWordWrap(true); }},
      {"rich text", true, [](QLabel& l) { l.setTextFormat(Qt::RichText); }},
      {"frame", true, [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); }},
      {"margin", true, [](QLabel& l) { l.setMargin(3); }},
      {"indent", true, [](QLabel& l) { l.setIndent(4); }},
      {"contents margins", true, [](QLabel& l) { l.setContentsMargins(1, 2, 3, 4); }},
      {"minimum size", true, [](QLabel& l) { l.setMinimumSize(50, 10); }},
      {"selectable", true, [](QLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
  };
  for (const LabelSetUp& setUp : setUps) {
    std::unique_ptr<QLabel> label = PlainLabel(setUp.ownBuddy);
    // The text comes before the change here, the reverse of the test above, because the "empty
    // text" set-up has to replace it.
    label->setText("Hello");
    setUp.change(*label);
    EXPECT_FALSE(PlainLabelSizeHint(*label).has_value()) << setUp.title;
  }
}

}  // namespace
