// TEdit and TMemo: texts, lines, selection and switches are the Qt widgets'.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>
#include <QString>
#include <QTextCursor>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"

namespace {

TEST_F(ControlsTest, EditTextReadOnlyAndMaxLength) {
  TControl* edit = Place("TEdit", "Edit1");
  auto* qt = QtOf<QLineEdit>(edit);
  SetStr(*edit, "Text", "hello");
  EXPECT_EQ(qt->text(), "hello");
  qt->setText("typed");
  EXPECT_EQ(Str(*edit, "Text"), "typed");

  EXPECT_EQ(Ord(*edit, "ReadOnly"), 0);
  SetOrd(*edit, "ReadOnly", 1);
  EXPECT_TRUE(qt->isReadOnly());
  EXPECT_EQ(Ord(*edit, "ReadOnly"), 1);

  EXPECT_EQ(Ord(*edit, "MaxLength"), 0) << "no limit";
  SetOrd(*edit, "MaxLength", 3);
  EXPECT_EQ(qt->maxLength(), 3);
  EXPECT_EQ(Ord(*edit, "MaxLength"), 3);
  SetOrd(*edit, "MaxLength", 0);
  EXPECT_EQ(Ord(*edit, "MaxLength"), 0);

  SetStr(*edit, "TextHint", "type here");
  EXPECT_EQ(qt->placeholderText(), "type here");
  SetOrd(*edit, "NumbersOnly", 1);
  ASSERT_NE(qt->validator(), nullptr);
  QString text = "12a";
  int pos = 0;
  EXPECT_EQ(qt->validator()->validate(text, pos), QValidator::Invalid);
  SetOrd(*edit, "NumbersOnly", 0);
  EXPECT_EQ(qt->validator(), nullptr);
}

// A MaxLength of 0 is no limit: a text longer than QLineEdit's own default
// (32767) is kept whole, and every limit reads back as written. Typing stops
// at a limit above 0.
TEST_F(ControlsTest, LineEditsKeepLongTextsWholeAndLimitOnlyTyping) {
  const std::string longText = std::string(99'999, 'x') + "\xC3\xA9";  // 100,000 characters
  for (const std::string cls : {"TEdit", "TComboBox"}) {
    SCOPED_TRACE(cls);
    TControl* control = Place(cls, "Long" + cls);
    QLineEdit* field = cls == "TEdit" ? QtOf<QLineEdit>(control) : QtOf<QComboBox>(control)->lineEdit();
    EXPECT_EQ(Ord(*control, "MaxLength"), 0);
    SetStr(*control, "Text", longText);
    EXPECT_EQ(field->text().size(), 100'000);
    EXPECT_EQ(Str(*control, "Text"), longText);
    EXPECT_EQ(Ord(*control, "MaxLength"), 0) << "no limit, and none applied";
    for (const int64_t limit : {int64_t{32767}, int64_t{32768}, int64_t{2147483647}}) {
      SetOrd(*control, "MaxLength", limit);
      EXPECT_EQ(Ord(*control, "MaxLength"), limit);
    }

    SetOrd(*control, "MaxLength", 3);
    SetStr(*control, "Text", "");
    field->setFocus();
    for (const char c : std::string("abcde")) KeyPress(field, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    EXPECT_EQ(Str(*control, "Text"), "abc") << "typing stops at the limit";
    SetOrd(*control, "MaxLength", 0);
    for (const char c : std::string("defg")) KeyPress(field, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    EXPECT_EQ(Str(*control, "Text"), "abcdefg") << "and goes on without one";
  }
}

TEST_F(ControlsTest, MemoLinesAreThePlainTextEditsLines) {
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  TStrings* lines = List(*memo, "Lines");
  ASSERT_NE(lines, nullptr);
  struct Case {
    std::vector<std::string> lines;
    QString shown;
  };
  const std::vector<Case> cases{
      {{"one", "two"}, "one\ntwo"},
      {{"a", ""}, "a\n\n"},
      {{""}, "\n"},
      {{}, ""},
      {{"x y", "", "z"}, "x y\n\nz"},
  };
  for (const Case& c : cases) {
    SetList(*memo, "Lines", c.lines);
    EXPECT_EQ(qt->toPlainText(), c.shown);
    EXPECT_EQ(List(*memo, "Lines"), lines);
    EXPECT_EQ(lines->ToVector(), c.lines) << c.shown.toStdString();
    ASSERT_EQ(lines->Count(), static_cast<int>(c.lines.size()));
    for (int i = 0; i < lines->Count(); ++i) EXPECT_EQ(lines->Get(i), c.lines[static_cast<size_t>(i)]) << i;
  }
  qt->setPlainText("typed\nby hand\n");
  EXPECT_EQ(lines->ToVector(), (std::vector<std::string>{"typed", "by hand"}));
}

TEST_F(ControlsTest, MemoSelTextIsTheSelectionWithLineFeeds) {
  TControl* control = Place("TMemo", "Memo1");
  auto* memo = dynamic_cast<TMemo*>(control);
  auto* qt = QtOf<QPlainTextEdit>(control);
  qt->setPlainText("first line\nsecond line");
  EXPECT_EQ(memo->SelText(), "");
  QTextCursor cursor = qt->textCursor();
  cursor.setPosition(6);
  cursor.setPosition(17, QTextCursor::KeepAnchor);
  qt->setTextCursor(cursor);
  EXPECT_EQ(memo->SelText(), "line\nsecond");
}

TEST_F(ControlsTest, MemoSwitches) {
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  EXPECT_EQ(Ord(*memo, "WordWrap"), 1);
  SetOrd(*memo, "WordWrap", 0);
  EXPECT_EQ(qt->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Ord(*memo, "WantTabs"), 0);
  SetOrd(*memo, "WantTabs", 1);
  EXPECT_FALSE(qt->tabChangesFocus());
  SetOrd(*memo, "ReadOnly", 1);
  EXPECT_TRUE(qt->isReadOnly());

  qt->setPlainText("");
  qt->setFocus();
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "") << "read-only";
  SetOrd(*memo, "ReadOnly", 0);
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "\n");
  SetOrd(*memo, "WantReturns", 0);
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "\n") << "Return is left to the window";
}

// What the user types or pastes into a memo with a MaxLength.
struct MemoInput {
  std::string label;
  int maxLength;
  QString start;         // the memo's text before, all of it selected when `selectAll`
  bool selectAll;
  QString typed;         // typed character by character (U+2029: Return)
  QString pasted;        // then pasted
  QString expected;
};

class MemoMaxLength : public ControlsTest, public ::testing::WithParamInterface<MemoInput> {};

TEST_P(MemoMaxLength, LimitsTypingAndPastingInCharacters) {
  const MemoInput& c = GetParam();
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  SetOrd(*memo, "MaxLength", c.maxLength);
  qt->setPlainText(c.start);
  qt->moveCursor(QTextCursor::End);
  if (c.selectAll) qt->selectAll();
  qt->setFocus();
  for (qsizetype i = 0; i < c.typed.size(); ++i) {
    if (c.typed.at(i) == QChar::ParagraphSeparator) {
      KeyPress(qt, Qt::Key_Return, Qt::NoModifier, "\r");
      continue;
    }
    const bool pair = c.typed.at(i).isHighSurrogate();
    KeyPress(qt, Qt::Key_unknown, Qt::NoModifier, c.typed.mid(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  if (!c.pasted.isEmpty()) {
    QApplication::clipboard()->setText(c.pasted);
    qt->paste();
  }
  EXPECT_EQ(qt->toPlainText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoMaxLength,
    ::testing::Values(
        MemoInput{"TypingStopsAtTheLimit", 5, "", false, "abcdefg", "", "abcde"},
        MemoInput{"TypingReplacesTheSelection", 3, "abc", true, "xy", "", "xy"},
        MemoInput{"ALineBreakCountsOne", 3, "ab", false, QString("\u2029c"), "", "ab\n"},
        MemoInput{"APasteIsCutToWhatFits", 5, "\u00e9", false, "", "123456789", "\u00e9" "1234"},
        MemoInput{"APasteIntoAFullMemoAddsNothing", 2, "ab", false, "", "cd", "ab"},
        MemoInput{"SurrogatePairsCountOne", 2, "", false, QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "",
                  QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")},
        MemoInput{"APasteNeverSplitsAPair", 3, "ab", false, "", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
                  QString::fromUtf8("ab\xF0\x9F\x98\x80")},
        MemoInput{"ZeroIsNoLimit", 0, "", false, "abcdefgh", "ijkl", "abcdefghijkl"},
        MemoInput{"BelowZeroIsNoLimit", -1, "", false, "abcdefgh", "", "abcdefgh"}),
    [](const auto& info) { return info.param.label; });

TEST_F(ControlsTest, MemoMaxLengthReadsBackAndLeavesLinesWrittenByCode) {
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  EXPECT_EQ(Ord(*memo, "MaxLength"), 0);
  SetOrd(*memo, "MaxLength", 3);
  EXPECT_EQ(Ord(*memo, "MaxLength"), 3);
  SetList(*memo, "Lines", {"longer", "than three"});
  EXPECT_EQ(qt->toPlainText(), "longer\nthan three");
  SetOrd(*memo, "MaxLength", -1);
  EXPECT_EQ(Ord(*memo, "MaxLength"), 0);
  SetOrd(*memo, "MaxLength", 2147483647);
  EXPECT_EQ(Ord(*memo, "MaxLength"), 2147483647);
  // A read-only memo takes no typing, limit or not.
  SetOrd(*memo, "ReadOnly", 1);
  qt->setFocus();
  KeyPress(qt, Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_EQ(qt->toPlainText(), "longer\nthan three");
}

TEST_F(ControlsTest, AutoSelectSelectsTheTextWhenTabGivesTheFocus) {
  TControl* edit = Place("TEdit", "Edit1");
  TControl* combo = Place("TComboBox", "ComboBox1");
  TControl* elsewhere = Place("TButton", "Button1");
  struct Case {
    TControl* control;
    QLineEdit* field;
  };
  for (const Case& c : {Case{edit, QtOf<QLineEdit>(edit)}, Case{combo, QtOf<QComboBox>(combo)->lineEdit()}}) {
    SCOPED_TRACE(c.control->Name());
    SetStr(*c.control, "Text", "hello");
    EXPECT_EQ(Ord(*c.control, "AutoSelect"), 1);
    for (int autoSelect : {1, 0}) {
      SetOrd(*c.control, "AutoSelect", autoSelect);
      EXPECT_EQ(Ord(*c.control, "AutoSelect"), autoSelect);
      c.field->deselect();
      c.field->setCursorPosition(2);
      elsewhere->Widget()->setFocus();
      c.control->Widget()->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(c.field->selectedText(), autoSelect ? "hello" : "") << autoSelect;
      if (!autoSelect) {
        EXPECT_EQ(c.field->cursorPosition(), 2) << "the cursor stays";
      }
    }
  }
}

}  // namespace
