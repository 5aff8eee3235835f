// TEdit and TMemo: texts, lines, selection and switches are the Qt widgets'.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QValidator>
#include <QString>
#include <QTextCursor>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Drives the text controls from both sides: properties are written and the Qt widget is inspected,
// or the Qt widget is changed or typed into and the property is read back. Each test places fresh
// controls on the fixture's shown form. Tests that type give the field the focus first, and those
// that measure layout or scroll bars let pending events run before looking. Some tests take in
// TComboBox and TListBox as well, where they share a property with the edits. Appearance is
// checked by comparing rendered images.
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
  // The last character takes two bytes in UTF-8, so the string has 100,001 bytes but 100,000
  // UTF-16 units. The size checked in the field and the round trip through the property would both
  // expose a mix-up of the two counts.
  const std::string longText = std::string(99'999, 'x') + "\xC3\xA9";  // 100,000 characters
  for (const std::string cls : {"TEdit", "TComboBox"}) {
    SCOPED_TRACE(cls);
    TControl* control = Place(cls, "Long" + cls);
    // A combo box keeps its editable text in an inner line edit, which is where the typing has to
    // go.
    QLineEdit* field = cls == "TEdit" ? QtOf<QLineEdit>(control) : QtOf<QComboBox>(control)->lineEdit();
    EXPECT_EQ(Ord(*control, "MaxLength"), 0);
    SetStr(*control, "Text", longText);
    EXPECT_EQ(field->text().size(), 100'000);
    EXPECT_EQ(Str(*control, "Text"), longText);
    EXPECT_EQ(Ord(*control, "MaxLength"), 0) << "no limit, and none applied";
    // The limits are QLineEdit's default maximum, the first value above it, and the largest signed
    // 32-bit number.
    for (const int64_t limit : {int64_t{32767}, int64_t{32768}, int64_t{2147483647}}) {
      SetOrd(*control, "MaxLength", limit);
      EXPECT_EQ(Ord(*control, "MaxLength"), limit);
    }

    SetOrd(*control, "MaxLength", 3);
    // Emptied first so that the count starts at 0: a, b and c fill the limit of 3, d and e are
    // refused.
    SetStr(*control, "Text", "");
    field->setFocus();
    // The character travels in the event's text; the key code says nothing about it.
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
  // Fetched once and compared after every write below: writing Lines fills the same list object
  // again, so a pointer held by a caller stays good.
  TStrings* lines = List(*memo, "Lines");
  ASSERT_NE(lines, nullptr);
  struct Case {
    std::vector<std::string> lines;
    QString shown;
  };
  // A line break ends a line and does not start another, so an empty last line needs a break of
  // its own. {"a", ""} is therefore shown as "a\n\n", because "a\n" would read back as the single
  // line "a". In the same way {""} becomes "\n", which keeps it apart from the empty list.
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
    // Fatal on a mismatch, because the loop below indexes the expected lines by the list's own
    // count.
    ASSERT_EQ(lines->Count(), static_cast<int>(c.lines.size()));
    for (int i = 0; i < lines->Count(); ++i) EXPECT_EQ(lines->Get(i), c.lines[static_cast<size_t>(i)]) << i;
  }
  // The other direction: text put into the widget directly, whose final break adds no third, empty
  // line.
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
  // "first line" fills positions 0 to 9 and its break position 10, so 6 to 17 covers "line", the
  // break and "second". Qt hands out selected text with U+2029 for a break, while SelText must
  // give a line feed.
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
  // WantTabs is the inverse of the Qt switch: a memo that takes tabs does not pass the focus on.
  EXPECT_FALSE(qt->tabChangesFocus());
  SetOrd(*memo, "ReadOnly", 1);
  EXPECT_TRUE(qt->isReadOnly());

  // The same key is pressed three times. Only the middle press may add a break, so the text goes
  // from empty to one line feed and stays there.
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
  // Becomes the name of the test, so it must be unique in the list and made of letters and digits
  // only.
  std::string label;
  int maxLength;
  QString start;         // the memo's text before, all of it selected when `selectAll`
  bool selectAll;
  QString typed;         // typed character by character (U+2029: Return)
  QString pasted;        // then pasted
  QString expected;
};

// Joins the form fixture with the parameter, so each input runs as a test of its own on a fresh
// form.
class MemoMaxLength : public ControlsTest, public ::testing::WithParamInterface<MemoInput> {};

TEST_P(MemoMaxLength, LimitsTypingAndPastingInCharacters) {
  const MemoInput& c = GetParam();
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  SetOrd(*memo, "MaxLength", c.maxLength);
  qt->setPlainText(c.start);
  // setPlainText leaves the cursor at the start, and typing has to append. The selection must come
  // after this step, since moving the cursor would drop it.
  qt->moveCursor(QTextCursor::End);
  if (c.selectAll) qt->selectAll();
  qt->setFocus();
  for (qsizetype i = 0; i < c.typed.size(); ++i) {
    if (c.typed.at(i) == QChar::ParagraphSeparator) {
      KeyPress(qt, Qt::Key_Return, Qt::NoModifier, "\r");
      continue;
    }
    // A character outside the basic plane takes two UTF-16 units. Both go into one key event, as
    // half a pair is no character, and the index then skips the second unit.
    const bool pair = c.typed.at(i).isHighSurrogate();
    KeyPress(qt, Qt::Key_unknown, Qt::NoModifier, c.typed.mid(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  // Pasting comes after typing, so it has only the room the typed text left. It goes through the
  // application's clipboard, whose former content is lost.
  if (!c.pasted.isEmpty()) {
    QApplication::clipboard()->setText(c.pasted);
    qt->paste();
  }
  EXPECT_EQ(qt->toPlainText(), c.expected);
}

// Room is the limit less what stays in the memo. With "é" there and a limit of 5, a paste keeps
// four characters, "1234". A selection about to be replaced does not count, so "xy" goes into a
// full memo of 3. A surrogate pair counts as one: after "ab" with a limit of 3 exactly one whole
// pair fits, although it takes two units. A line break counts as one too, which leaves no room for
// the c after "ab".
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
  // 17 characters against a limit of 3: the limit holds back the user's input, not what code
  // writes.
  SetList(*memo, "Lines", {"longer", "than three"});
  EXPECT_EQ(qt->toPlainText(), "longer\nthan three");
  // Negative limits are not kept as written; they read back as 0, the one form of no limit.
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
  // Takes the focus between rounds, so that each round is a real change of focus.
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
      // Sets a known start: no selection left over from the round before, and the cursor at 2,
      // which is neither end of "hello". With AutoSelect off, an unmoved cursor can then be told
      // from one that was reset.
      c.field->deselect();
      c.field->setCursorPosition(2);
      elsewhere->Widget()->setFocus();
      // The reason matters: setFocus without one reports another reason than Tab. For the combo
      // box the focus is given to the box itself, while the selection is looked for in its inner
      // field.
      c.control->Widget()->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(c.field->selectedText(), autoSelect ? "hello" : "") << autoSelect;
      if (!autoSelect) {
        EXPECT_EQ(c.field->cursorPosition(), 2) << "the cursor stays";
      }
    }
  }
}

}  // namespace

namespace {

// Types `text` into `widget` key by key, as the user does.
void Type(QWidget* widget, const QString& text) {
  // Letters get their Qt key code by distance from A, so c gives Key_A + 2; this holds for the
  // letters A to Z only. Other characters are sent with code 0, and the text argument carries
  // them.
  for (const QChar c : text) KeyPress(widget, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0,
                                      Qt::NoModifier, QString(c));
}

TEST_F(ControlsTest, EchoModeShowsTheTextAsTheModeSays) {
  TControl* edit = Place("TEdit", "Edit1");
  auto* qt = QtOf<QLineEdit>(edit);
  SetStr(*edit, "Text", "secret");
  // The masking character depends on the style, so it is asked for instead of written into the
  // test.
  const QString bullet = QString(QChar(qt->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, qt)));
  struct Case {
    const char* mode;
    QString shown;
  };
  // emNormal comes last on purpose: after the loop, the refused write must leave exactly that mode
  // in place.
  const Case cases[] = {{"emPassword", bullet.repeated(6)}, {"emNone", ""}, {"emNormal", "secret"}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.mode);
    SetStr(*edit, "EchoMode", t.mode);
    EXPECT_EQ(Str(*edit, "EchoMode"), t.mode);
    EXPECT_EQ(qt->displayText(), t.shown);
    EXPECT_EQ(Str(*edit, "Text"), "secret") << "the text itself is kept";
  }
  EXPECT_THROW(SetStr(*edit, "EchoMode", "emSecret"), EUnknownEnumValue);
  EXPECT_EQ(Str(*edit, "EchoMode"), "emNormal");
}

// A password character of the edit's own is shown for every character typed,
// and drawn: the edit looks as one showing that character as its text. 0
// makes the edit a plain one again.
TEST_F(ControlsTest, PasswordCharIsShownForEveryTypedCharacter) {
  TControl* edit = Place("TEdit", "Edit1");
  auto* qt = QtOf<QLineEdit>(edit);
  SetStr(*edit, "Text", "");
  EXPECT_EQ(Ord(*edit, "PasswordChar"), 0);
  SetOrd(*edit, "PasswordChar", '*');
  // Setting a character switches the echo mode as well, and setting 0 at the end of the test
  // switches it back.
  EXPECT_EQ(Str(*edit, "EchoMode"), "emPassword");
  qt->setFocus();
  Type(qt, "abc");
  EXPECT_EQ(Str(*edit, "Text"), "abc");
  EXPECT_EQ(qt->displayText(), "***");
  // Changing the character also changes how the text already there is shown; nothing is typed
  // again.
  SetOrd(*edit, "PasswordChar", '#');
  EXPECT_EQ(qt->displayText(), "###");
  EXPECT_EQ(Ord(*edit, "PasswordChar"), '#');

  TControl* plain = Place("TEdit", "Edit2");
  // Same width and height, 5 pixels below the first edit, so the two images can be compared pixel
  // by pixel.
  plain->SetBounds(edit->Left(), edit->Top() + edit->Height() + 5, edit->Width(), edit->Height());
  SetStr(*plain, "Text", "###");
  // Both cursors go to the start and the focus is taken away, so that neither the scroll position,
  // the caret nor a focus frame can make the images differ.
  qt->setCursorPosition(0);
  qobject_cast<QLineEdit*>(plain->Widget())->setCursorPosition(0);
  qt->clearFocus();
  EXPECT_EQ(Rendered(qt), Rendered(plain->Widget())) << "drawn as the character itself";

  SetOrd(*edit, "PasswordChar", 0);
  EXPECT_EQ(Str(*edit, "EchoMode"), "emNormal");
  EXPECT_EQ(qt->displayText(), "abc");
}

TEST_F(ControlsTest, CharCaseCasesTypedAndSetText) {
  struct Case {
    const char* cls;
    const char* charCase;
    QString typed;
    std::string set, read;
  };
  // The sharp s shows that whole strings are cased: "Grüße" has five letters and becomes the six
  // of "GRÜSSE". Typed "abC" comes before it as "ABC", which gives "ABCGRÜSSE".
  const Case cases[] = {
      {"TEdit", "ecUpperCase", "abC", "Grüße", "ABCGRÜSSE"},
      {"TEdit", "ecLowerCase", "ABc", "ÉTÉ", "abcété"},
      {"TMemo", "ecUpperCase", "abC", "one\ntwo", "ABCONE\nTWO"},
      {"TMemo", "ecLowerCase", "ABc", "ONE\nTWO", "abcone\ntwo"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.cls) + " " + t.charCase);
    TControl* control = Place(t.cls, std::string("Cased") + t.cls + t.charCase);
    const bool memo = std::string(t.cls) == "TMemo";
    QWidget* field = control->Widget();
    const std::string textProp = memo ? "Lines" : "Text";
    auto text = [&] { return memo ? control->GetText() : Str(*control, "Text"); };
    // Emptied before the case is set, so the text read after typing consists of the typed
    // characters alone.
    control->SetText("");
    SetStr(*control, "CharCase", t.charCase);
    EXPECT_EQ(Str(*control, "CharCase"), t.charCase);
    field->setFocus();
    Type(field, t.typed);
    const std::string typed = text();
    // Puts the typed text, cased already, in front of a part not cased yet. The cased part must
    // come through unchanged while the new part is converted.
    control->SetText(typed + t.set);
    EXPECT_EQ(text(), t.read);
    // The text there when the case is set is cased too.
    SetStr(*control, "CharCase", "ecNormal");
    // Works only with the case back at ecNormal; otherwise "MiXed" would be converted as it is set
    // and prove nothing about the switch that follows.
    control->SetText("MiXed");
    SetStr(*control, "CharCase", t.charCase);
    EXPECT_EQ(text(), std::string(t.charCase) == std::string("ecUpperCase") ? "MIXED" : "mixed");
  }
}

TEST_F(ControlsTest, AlignmentPlacesTheText) {
  TControl* edit = Place("TEdit", "Edit1");
  auto* qt = QtOf<QLineEdit>(edit);
  TControl* memo = Place("TMemo", "Memo1");
  // The memo needs some text, short enough that the start of its line clearly shows the alignment.
  memo->SetText("x");
  auto* document = QtOf<QPlainTextEdit>(memo)->document();
  // Where the memo's line begins, as a share of its width.
  struct Case {
    const char* alignment;
    Qt::Alignment qt;
    double from, to;
  };
  // The bounds are shares of the viewport's width: at 400 pixels, right-aligned text has to begin
  // at 300 or beyond, centred text between 100 and 300, left-aligned text at 100 or before.
  const Case cases[] = {{"taRightJustify", Qt::AlignRight, 0.75, 1.0},
                        {"taCenter", Qt::AlignHCenter, 0.25, 0.75},
                        {"taLeftJustify", Qt::AlignLeft, 0.0, 0.25}};
  const double room = QtOf<QPlainTextEdit>(memo)->viewport()->width();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.alignment);
    SetStr(*edit, "Alignment", t.alignment);
    EXPECT_EQ(Str(*edit, "Alignment"), t.alignment);
    // Only the horizontal part changes; the vertical centring has to survive each write.
    EXPECT_EQ(qt->alignment(), t.qt | Qt::AlignVCenter);
    SetStr(*memo, "Alignment", t.alignment);
    EXPECT_EQ(Str(*memo, "Alignment"), t.alignment);
    // Lets the memo lay out its line again before the position is measured.
    QCoreApplication::processEvents();
    const double lineLeft = document->firstBlock().layout()->lineAt(0).naturalTextRect().left();
    EXPECT_GE(lineLeft, t.from * room);
    EXPECT_LE(lineLeft, t.to * room);
  }
}

// bsNone takes the frame away: the text has the whole widget, and nothing
// of a frame is drawn at the edge.
TEST_F(ControlsTest, BorderStyleNoneRemovesTheFrame) {
  for (const std::string cls : {"TEdit", "TMemo", "TListBox", "TComboBox"}) {
    SCOPED_TRACE(cls);
    TControl* control = Place(cls, "Framed" + cls);
    EXPECT_EQ(Str(*control, "BorderStyle"), "bsSingle");
    const QImage framed = Rendered(control->Widget());
    SetStr(*control, "BorderStyle", "bsNone");
    EXPECT_EQ(Str(*control, "BorderStyle"), "bsNone");
    const QImage bare = Rendered(control->Widget());
    // The pixel at half height in column 0 lies on the left edge, away from the corners.
    EXPECT_NE(framed.pixel(0, control->Height() / 2), bare.pixel(0, control->Height() / 2)) << "the left edge";
    // The memo and the list box are QFrames. The line edit and the combo box are not, so for them
    // the cast gives null and the images alone decide.
    if (auto* frame = qobject_cast<QFrame*>(control->Widget())) {
      EXPECT_EQ(frame->frameWidth(), 0);
    }
    SetStr(*control, "BorderStyle", "bsSingle");
    // Setting bsSingle again must bring back the very same picture, not just some frame.
    EXPECT_EQ(Rendered(control->Widget()), framed);
  }
}

}  // namespace

namespace {

// Which scroll bars a memo shows, and whether its long line wraps or scrolls.
TEST_F(ControlsTest, ScrollBarsShowAlwaysOrAsNeededAndAnAlwaysHorizontalOneStopsWrapping) {
  const std::string longLine(200, 'w');
  // One line too wide for the memo, thirty lines too tall for it, or both at once; the short text
  // fits either way.
  const std::vector<std::string> shortText{"short"}, longText{longLine}, many(30, "line"), manyLong(30, longLine);
  struct Case {
    const char* style;
    bool wordWrap;
    // A reference to one of the vectors above, which therefore have to outlive the table.
    const std::vector<std::string>& lines;
    bool horizontal, vertical, wraps;
  };
  // A line wraps when WordWrap is on and the style has no permanent horizontal bar, so
  // ssHorizontal and ssBoth stop it. An automatic horizontal bar does not: wrapped text never
  // sticks out, so the bar stays hidden even for 200 characters, and it appears only once WordWrap
  // is off. ssNone shows no bar even when the text overflows both ways.
  const Case cases[] = {
      {"ssNone", true, manyLong, false, false, true},
      {"ssHorizontal", true, shortText, true, false, false},
      {"ssVertical", true, shortText, false, true, true},
      {"ssBoth", true, shortText, true, true, false},
      {"ssAutoVertical", true, many, false, true, true},
      {"ssAutoVertical", true, shortText, false, false, true},
      {"ssAutoHorizontal", true, longText, false, false, true},
      {"ssAutoHorizontal", false, longText, true, false, false},
      {"ssAutoBoth", false, manyLong, true, true, false},
      {"ssAutoBoth", true, shortText, false, false, true},
  };
  int n = 0;
  for (const Case& t : cases) {
    // The trace shows the number before it is raised, so it is the case's index in the table,
    // while the memo's name is one higher.
    SCOPED_TRACE(std::string(t.style) + (t.wordWrap ? " wrapping" : "") + " case " + std::to_string(n));
    TControl* memo = Place("TMemo", "Scrolled" + std::to_string(++n));
    auto* qt = QtOf<QPlainTextEdit>(memo);
    SetOrd(*memo, "WordWrap", t.wordWrap);
    SetList(*memo, "Lines", t.lines);
    SetStr(*memo, "ScrollBars", t.style);
    EXPECT_EQ(Str(*memo, "ScrollBars"), t.style);
    // The property keeps what was written even where the scroll bar style overrules it, as with
    // ssBoth.
    EXPECT_EQ(Ord(*memo, "WordWrap"), t.wordWrap) << "WordWrap reads as written";
    // Scroll bars appear and vanish with the layout, so pending events run before their visibility
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(qt->horizontalScrollBar()->isVisible(), t.horizontal);
    EXPECT_EQ(qt->verticalScrollBar()->isVisible(), t.vertical);
    EXPECT_EQ(qt->lineWrapMode() == QPlainTextEdit::WidgetWidth, t.wraps);
  }
  // WordWrap is left at its default, on. The permanent bar only suspends wrapping, and WordWrap
  // need not be written again to get it back.
  TControl* memo = Place("TMemo", "Scrolled");
  SetStr(*memo, "ScrollBars", "ssBoth");
  SetStr(*memo, "ScrollBars", "ssNone");
  EXPECT_EQ(QtOf<QPlainTextEdit>(memo)->lineWrapMode(), QPlainTextEdit::WidgetWidth) << "wraps again once the bar goes";
}

}  // namespace
