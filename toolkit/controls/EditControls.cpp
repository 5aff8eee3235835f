// TEdit and TMemo.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/EnumValues.h"
#include "toolkit/controls/LineEditWidget.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/controls/StdCtrls.h"

namespace {

// Puts the one-line and the multi-line edit control on top of QLineEdit and QPlainTextEdit. Most
// properties live in the Qt widget itself: setters write to it and getters read it back, so there
// is seldom a second copy to keep in step. What the user enters in the memo passes TMemoWidget's
// handlers, which cut it to the room left before the document changes; the change then reaches
// ApplyCharCase through a document signal. The memo's lines are a view of the same text: they are
// counted and cut from the document or its raw bytes, and written back as one text through
// SetText.
const int kTextKey = TControl::PropertyKey("Text");
// ToQt and FromQt must be given the same key for the same property, or a text would be read back
// under another property's record.
const int kTextHintKey = TControl::PropertyKey("TextHint");
const int kLinesKey = TControl::PropertyKey("Lines");
const int kWantReturnsKey = TControl::PropertyKey("WantReturns");

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Characters as the user sees them: a pair of UTF-16 surrogates is one.
int CodePoints(const QString& text) {
  // Counting all but the low surrogates counts a pair once, by its high half: an a, a pair and a b
  // are four UTF-16 units but three characters.
  int count = 0;
  for (const QChar c : text)
    if (!c.isLowSurrogate()) ++count;
  return count;
}

// The first `count` characters of `text`.
QString FirstCodePoints(const QString& text, int count) {
  qsizetype end = 0;
  // `end` moves in UTF-16 units, `taken` in characters, so a pair is never split. With an a, a
  // pair and a b, count 2 moves end to 1, then to 3, and left(3) keeps the a and the whole pair. A
  // high surrogate as the last unit counts as one, which keeps end within the text.
  for (int taken = 0; end < text.size() && taken < count; ++taken)
    end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
  return text.left(end);
}

// The memo's editor. Return without WantReturns is left to the window (which
// presses its default button); Ctrl+Return always breaks the line. With a
// MaxLength, what the user types, pastes or drops is cut to what still fits,
// counted in characters, a line break as one; text set by code is not.
class TMemoWidget : public QPlainTextEdit {
 public:
  // Set by TMemo's constructor; while it is null, Return is handled as if WantReturns were on.
  TMemo* Owner = nullptr;
  int MaxLength = 0;  // 0: no limit

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool withCtrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // This comes before the length check, so a full memo still passes Return on. Ignoring the
    // event is what lets Qt offer it to the parent widgets.
    if (isReturn && !withCtrl && Owner && !Owner->WantReturns()) {
      event->ignore();
      return;
    }
    // A Return is measured as one paragraph separator, the character that stands for a block's end
    // in the document, whatever text the event itself carries.
    const QString typed = isReturn ? QString(QChar::ParagraphSeparator) : TypedText(*event);
    if (!typed.isEmpty() && !Fits(typed)) {
      InsertWhatFits(typed);
      // The key counts as handled even when nothing fitted; otherwise it would travel on to the
      // parent widgets.
      event->accept();
      return;
    }
    if (isReturn && withCtrl) {
      // The base editor breaks the line on a plain Return, so it gets a copy of the event without
      // Ctrl. The copy has an accepted flag of its own, which must be carried back to the original
      // event.
      QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier, event->text(),
                      event->isAutoRepeat(), static_cast<ushort>(event->count()));
      QPlainTextEdit::keyPressEvent(&plain);
      event->setAccepted(plain.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  // Qt calls this for both pasting and dropping, so one check covers the two. Data without text
  // gives an empty string here and goes to the base class unchanged.
  void insertFromMimeData(const QMimeData* source) override {
    const QString text = source->hasText() ? source->text() : QString();
    if (!text.isEmpty() && !Fits(text)) {
      InsertWhatFits(text);
      return;
    }
    QPlainTextEdit::insertFromMimeData(source);
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    const QString commit = event->commitString();
    if (commit.isEmpty() || Fits(commit)) {
      QPlainTextEdit::inputMethodEvent(event);
      return;
    }
    // Only the commit string is cut. The preedit text, its attributes and the replacement range go
    // on as they came, so the composition shown stays in step with the input method even when the
    // room is 0 and the commit string becomes empty.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(FirstCodePoints(commit, Room()), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
  }

 private:
  // The text a key types into the editor, by the editor's own rules; empty
  // for keys that type nothing (shortcuts, moves, deletions).
  QString TypedText(const QKeyEvent& event) const {
    const QString text = event.text();
    // With tabChangesFocus on, Tab moves the focus and types nothing, so it must not be measured
    // against the limit.
    if (text.isEmpty() || (event.key() == Qt::Key_Tab && tabChangesFocus())) return {};
    const QChar first = text.at(0);
    // Format characters, such as joiners, are not printable and may be typed with Ctrl+Shift held,
    // so they are let through before both of those tests.
    if (first.category() == QChar::Other_Format) return text;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The modifiers are compared as a whole, not bit by bit: Ctrl+Alt, which is how AltGr can
    // arrive, still types its character.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) return {};
    const bool pair = first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    // Control characters, such as the one Backspace carries, fail all of these tests and so count
    // as typing nothing. Tab is a control character too and needs its own test.
    if (first.isPrint() || first.category() == QChar::Other_PrivateUse || pair || first == u'\t') return text;
    return {};
  }

  // How many characters may still be typed, the selection (which typing
  // replaces) counting as free.
  int Room() const {
    // With MaxLength 10, a text of 8 characters and 3 of them selected, 5 are used and 5 more fit.
    // toPlainText and selectedText write line breaks with different characters, but each is one
    // character, so the difference comes out right.
    const int used = CodePoints(toPlainText()) - CodePoints(textCursor().selectedText());
    // Text set by code may be longer than the limit, which would make the room negative: limit 5,
    // 9 characters and 2 selected give 5 - 7, taken as 0.
    return std::max(0, MaxLength - used);
  }

  // A read-only memo reports that everything fits, so that the input goes to the base class, which
  // refuses it. InsertWhatFits edits through a cursor, and read-only does not stop that.
  bool Fits(const QString& text) const { return MaxLength <= 0 || isReadOnly() || CodePoints(text) <= Room(); }

  void InsertWhatFits(const QString& text) {
    const QString fitting = FirstCodePoints(text, Room());
    // Inserting an empty text would still delete the selection. That can come up when the text is
    // over the limit and the room is 0 in spite of a selection.
    if (fitting.isEmpty()) return;
    // textCursor() gives a copy. The insertion replaces its selection, and setTextCursor hands the
    // new position back to the editor.
    QTextCursor cursor = textCursor();
    cursor.insertText(fitting);
    setTextCursor(cursor);
    ensureCursorVisible();
  }
};

}  // namespace

// The widget made here is a TLineEditWidget, and the downcasts of edit_ in the methods below rest
// on that. The base class is built first, so widget_ is already set when edit_ is taken from it.
TEdit::TEdit(TComponent* owner)
    : TControl(owner, ClassInfoOf("TEdit"), new TLineEditWidget), edit_(static_cast<QLineEdit*>(widget_.data())) {
  SetBounds(0, 0, 80, 23);
  WatchMouseClicks(edit_);
}

// clang-format off
TClassDecl TEdit::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // Rows with a getter and a setter work through this class; rows with Stored name a value in
  // place of the two, so no method here acts on them.
  return {
      .Name = "TEdit",
      .Parent = "TCustomEdit",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "one-line edit field",
          .NameShown = "as its `Text`",
          .Click = "`click Edit1` on a mouse click on it",
          .Watched = "Text",
          .Picture = {
              .Instructions = "create TEdit {Text=,Left=10,Top=10,Width=95}\n"
                              "create TEdit {Text=Some text,Left=115,Top=10,Width=95}\n"
                              "create TEdit {Text=Read-only,Left=220,Top=10,Width=95,ReadOnly=1}",
              .Shows = "Three edit fields: an empty one, one with the text Some text, and a read-only one with the text Read-only",
          },
      },
      .Create = Make<TEdit>(),
      .Props = Join(c.Widget(), {
          c.AutoSize.Does("height to the font"), c.Color, c.Enabled, c.ParentFont, c.ParentShowHint, c.TabOrder,
          c.TabStop, c.Text, c.Action, c.Font, c.PopupMenu,
          Bool("AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).Does("Tab selects all the text"),
          Bool("HideSelection", Stored(true)).Does(kept::NoQtEquivalent),
          Int("MaxLength", "LongInt", &TEdit::MaxLength, &TEdit::SetMaxLength).Does("limits typing and pasting"),
          Bool("NumbersOnly", &TEdit::NumbersOnly, &TEdit::SetNumbersOnly).Does("refuses all but digits"),
          Bool("ParentColor", Stored(false)).Does(kept::NoParentColor),
          Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Does("refuses typing"),
          Int("TextHintFontColor", "TGraphicsColor", Stored(clGrayText)).Does(kept::NoFonts),
          Text("TextHint", "TTranslateString", &TEdit::TextHint, &TEdit::SetTextHint).Does("shown while empty"),
          Enum("Alignment", "TAlignment", &TEdit::Alignment, &TEdit::SetAlignment).Does("aligns the text"),
          Enum("BorderStyle", "TBorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle)
              .Does("bsNone: no frame"),
          Enum("CharCase", "TEditCharCase", &TEdit::CharCase, &TEdit::SetCharCase)
              .Does("turns the text to upper or lower case, typed or set"),
          Enum("EchoMode", "TEchoMode", &TEdit::EchoMode, &TEdit::SetEchoMode)
              .Does("emPassword: one character for each typed; emNone: nothing shown"),
          Char("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar)
              .Does("shown for each typed character; not 0: a password edit"),
          Set("TextHintFontStyle", "TFontStyles", Stored("")),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnEditingDone", "OnEnter",
          "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
          "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
          "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

std::string TEdit::GetText() const { return FromQt(kTextKey, edit_->text()); }
void TEdit::SetText(const std::string& text) { edit_->setText(ToQt(kTextKey, text)); }

bool TEdit::AutoSelect() const { return static_cast<const TLineEditWidget*>(edit_)->AutoSelect; }
void TEdit::SetAutoSelect(bool select) { static_cast<TLineEditWidget*>(edit_)->AutoSelect = select; }

bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

// The limit is the one kept by TLineEditWidget, reached through the cast, and not QLineEdit's own
// maxLength.
int TEdit::MaxLength() const { return static_cast<const TLineEditWidget*>(edit_)->MaxLength(); }
void TEdit::SetMaxLength(int length) { static_cast<TLineEditWidget*>(edit_)->SetMaxLength(length); }

std::string TEdit::TextHint() const { return FromQt(kTextHintKey, edit_->placeholderText()); }
void TEdit::SetTextHint(const std::string& hint) { edit_->setPlaceholderText(ToQt(kTextHintKey, hint)); }

// The validator itself is the flag, so giving edit_ a validator for another purpose would make
// NumbersOnly read as true.
bool TEdit::NumbersOnly() const { return edit_->validator() != nullptr; }

void TEdit::SetNumbersOnly(bool numbersOnly) {
  if (numbersOnly == NumbersOnly()) return;
  // setValidator does not delete the validator it replaces. The old one is remembered first and
  // deleted only once the field no longer points to it; with none, the delete does nothing. The
  // new one has edit_ as its parent and goes with it at the latest.
  const QValidator* old = edit_->validator();
  edit_->setValidator(numbersOnly ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_) : nullptr);
  delete old;
}

TLineEditWidget* TEdit::Editor() const { return static_cast<TLineEditWidget*>(edit_); }

void TEdit::SetEchoMode(const std::string& mode) {
  // Ordinal 0, emNormal, falls to the default. The numbers must stay in step with the names that
  // EchoMode gives back.
  switch (EnumOrdinal("TEchoMode", mode)) {
    case 1: edit_->setEchoMode(QLineEdit::NoEcho); break;
    case 2: edit_->setEchoMode(QLineEdit::Password); break;
    default: edit_->setEchoMode(QLineEdit::Normal); break;
  }
}

// Latin-1 codes: a Char is one byte.
int TEdit::PasswordChar() const { return Editor()->PasswordChar(); }

void TEdit::SetPasswordChar(int code) {
  // Clamping comes before the cast, which would otherwise drop the high bits: 65601 would turn
  // into 65, an A, instead of 255. Negative codes become 0. Latin-1 codes equal the first 256
  // Unicode code points, so no table is needed.
  const auto character = static_cast<char16_t>(std::clamp(code, 0, 255));
  Editor()->SetPasswordChar(character);
  // This replaces an echo mode set earlier: after emNone, a code of 42 gives emPassword and a code
  // of 0 gives emNormal. When both properties are set, the later one decides the mode.
  SetEchoMode(character == 0 ? "emNormal" : "emPassword");
}

void TEdit::SetAlignment(const std::string& alignment) {
  // setAlignment replaces the horizontal and the vertical part together, so the vertical one is
  // given again each time. AlignmentName masks it out when reading.
  edit_->setAlignment(HorizontalAlignment(alignment) | Qt::AlignVCenter);
}

std::string TEdit::CharCase() const { return CharCaseName(Editor()->CharCase()); }
void TEdit::SetCharCase(const std::string& charCase) { Editor()->SetCharCase(CharCaseOf(charCase)); }

std::string TEdit::BorderStyle() const { return edit_->hasFrame() ? "bsSingle" : "bsNone"; }
void TEdit::SetBorderStyle(const std::string& style) { edit_->setFrame(HasFrame(style)); }

std::string TEdit::EchoMode() const {
  // Read from the widget, so a mode that came about through SetPasswordChar shows here too.
  switch (edit_->echoMode()) {
    case QLineEdit::Password: return "emPassword";
    case QLineEdit::NoEcho: return "emNone";
    default: return "emNormal";
  }
}

std::string TEdit::Alignment() const { return AlignmentName(edit_->alignment()); }

// Only the height follows the font; the width stays as it was set.
void TEdit::AdjustSize() { SetHeight(edit_->sizeHint().height()); }

TMemo::TMemo(TComponent* owner)
    : TControl(owner, ClassInfoOf("TMemo"), new TMemoWidget),
      memo_(static_cast<QPlainTextEdit*>(widget_.data())),
      lines_(*this) {
  // TMemoWidget asks its Owner for WantReturns at each Return key, so the link is made before the
  // memo can get any input.
  static_cast<TMemoWidget*>(memo_)->Owner = this;
  SetBounds(0, 0, 150, 90);
  memo_->setTabChangesFocus(true);  // WantTabs is off
  // Qt shows scroll bars as needed by default. Going through the setter brings the stored name,
  // both policies and the wrapping in line from the start.
  SetScrollBars("ssNone");
  // In a scroll area the mouse events arrive at the viewport, not at the memo widget itself.
  WatchMouseClicks(memo_->viewport());
  // Each change of the text, typed, pasted, set or undone, is cased at once:
  // the inserted part is replaced by its cased form (which changes nothing more).
  QObject::connect(memo_->document(), &QTextDocument::contentsChange, Link(),
                   [this](int from, int, int added) { ApplyCharCase(from, added); });
}

// clang-format off
TClassDecl TMemo::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  return {
      .Name = "TMemo",
      .Parent = "TCustomMemo",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "multi-line edit field",
          .NameShown = "as the only line of its `Lines`",
          .Click = "`click Memo1 SELECTION`, SELECTION being the selected text (empty when none; it may hold line breaks), "
                   "on a mouse click on it",
          .Watched = "Lines",
          .Picture = {
              // A blank would end a line of the list: one word a line.
              .Instructions = "create TMemo {Left=10,Top=10,Width=180,Height=70}\n"
                              "set Memo1 Lines.CommaText=\"First,Second,Third\"",
              .Shows = "A memo with the three lines First, Second and Third",
          },
      },
      .Create = Make<TMemo>(),
      .Props = Join(c.Widget(), {
          c.Color, c.Enabled, c.ParentFont, c.ParentShowHint, c.TabOrder, c.TabStop, c.Font, c.PopupMenu,
          Bool("HideSelection", Stored(true)).Does(kept::NoQtEquivalent),
          Int("MaxLength", "LongInt", &TMemo::MaxLength, &TMemo::SetMaxLength).Does("limits typing and pasting"),
          Bool("ParentColor", Stored(false)).Does(kept::NoParentColor),
          Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Does("refuses typing"),
          Bool("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns)
              .Does("keeps Return; 0: Return presses the default button"),
          Bool("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Does("keeps Tab; 0: Tab moves on"),
          Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Does("wraps long lines"),
          List("Lines", &TMemo::Lines).Does("the lines shown"),
          Enum("Alignment", "TAlignment", &TMemo::Alignment, &TMemo::SetAlignment).Does("aligns the lines"),
          Enum("BorderStyle", "TBorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle)
              .Does("bsNone: no frame"),
          Enum("CharCase", "TEditCharCase", &TMemo::CharCase, &TMemo::SetCharCase)
              .Does("turns the text to upper or lower case, typed or set"),
          Enum("ScrollBars", "TScrollStyle", &TMemo::ScrollBars, &TMemo::SetScrollBars)
              .Does("scroll bars always (ssHorizontal, ssVertical, ssBoth) or as needed (ssAuto...); "
                    "one always horizontal stops wrapping"),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnClick", "OnContextPopup", "OnDblClick", "OnEditingDone", "OnEnter", "OnExit", "OnKeyDown",
          "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp",
          "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

std::string TMemo::GetText() const { return FromQt(kLinesKey, memo_->toPlainText()); }
// setPlainText also clears the undo history, so a text set by code cannot be undone by the user.
void TMemo::SetText(const std::string& text) { memo_->setPlainText(ToQt(kLinesKey, text)); }

std::string TMemo::SelText() const {
  // selectedText writes a block's end as a paragraph separator and a break within a block as a
  // line separator. Both become line feeds, so callers see one kind of line break.
  QString selected = memo_->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return Utf8(selected);
}

bool TMemo::ReadOnly() const { return memo_->isReadOnly(); }
void TMemo::SetReadOnly(bool readOnly) { memo_->setReadOnly(readOnly); }
// WantTabs is the opposite of Qt's tabChangesFocus; there is no copy of it to keep in step.
bool TMemo::WantTabs() const { return !memo_->tabChangesFocus(); }
void TMemo::SetWantTabs(bool want) { memo_->setTabChangesFocus(!want); }
// This is the value asked for, not the widget's mode. With ssHorizontal the memo does not wrap
// though WordWrap still reads true, and a change to ssAutoBoth makes it wrap again.
bool TMemo::WordWrap() const { return wordWrap_; }

void TMemo::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  ApplyWrap();
}

// A horizontal scroll bar that is always there is for lines that run on: it
// stops the wrapping.
void TMemo::ApplyWrap() {
  // The policy is read from the widget, so it must be set before this runs.
  const bool wrap = wordWrap_ && memo_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn;
  memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

std::string TMemo::ScrollBars() const { return scrollBars_; }

void TMemo::SetScrollBars(const std::string& scrollStyle) {
  // The name is translated first: an unknown one raises here, before the stored name or the widget
  // has changed.
  const TScrollBarPolicies policies = ScrollBarPoliciesOf(scrollStyle);
  scrollBars_ = scrollStyle;
  memo_->setHorizontalScrollBarPolicy(policies.Horizontal);
  memo_->setVerticalScrollBarPolicy(policies.Vertical);
  ApplyWrap();
}

std::string TMemo::Alignment() const { return AlignmentName(memo_->document()->defaultTextOption().alignment()); }

void TMemo::SetAlignment(const std::string& alignment) {
  // The default option also carries settings such as tab stops, so a copy is changed and put back
  // whole instead of starting from a new one.
  QTextOption option = memo_->document()->defaultTextOption();
  option.setAlignment(HorizontalAlignment(alignment));
  memo_->document()->setDefaultTextOption(option);
}

std::string TMemo::BorderStyle() const { return FrameBorderStyle(*memo_); }
void TMemo::SetBorderStyle(const std::string& style) { SetFrameBorderStyle(*memo_, style); }

std::string TMemo::CharCase() const { return CharCaseName(charCase_); }

void TMemo::SetCharCase(const std::string& charCase) {
  charCase_ = CharCaseOf(charCase);
  // characterCount includes the document's closing separator and is thus one more than the text;
  // ApplyCharCase cuts it back. With ecNormal the call returns at once, and text already cased
  // stays as it is.
  ApplyCharCase(0, memo_->document()->characterCount());
}

void TMemo::ApplyCharCase(int from, int added) {
  // Pure deletions add nothing and need no casing. casing_ stops the call that the insertion below
  // sets off through the document's signal.
  if (charCase_ == TLineEditWidget::TCharCase::Normal || added <= 0 || casing_) return;
  QTextCursor part(memo_->document());
  part.setPosition(from);
  // The last valid position is characterCount - 1. For the text abc the count is 4, so from 0 and
  // added 4 give min(4, 3) = 3. A position past the end would be refused and leave nothing
  // selected.
  part.setPosition(std::min(from + added, memo_->document()->characterCount() - 1), QTextCursor::KeepAnchor);
  const QString shown = part.selectedText();
  const QString cased = charCase_ == TLineEditWidget::TCharCase::Upper ? shown.toUpper() : shown.toLower();
  // Text already in the right case is left alone, which avoids a needless edit and undo step.
  if (cased == shown) return;
  casing_ = true;
  // The selected text holds line breaks as paragraph separators, which insertText turns into
  // blocks again, so the lines are kept.
  part.insertText(cased);
  casing_ = false;
}

int TMemo::MaxLength() const { return static_cast<const TMemoWidget*>(memo_)->MaxLength; }
// A negative length becomes 0, no limit. Text already in the memo is not shortened; the limit
// counts from the next input.
void TMemo::SetMaxLength(int length) { static_cast<TMemoWidget*>(memo_)->MaxLength = std::max(0, length); }

// Kept among the control's stored values, as Qt's editor has no such setting; it is on until
// something else is stored.
bool TMemo::WantReturns() const { return StoredOrdinal(kWantReturnsKey, 1) != 0; }
void TMemo::SetWantReturns(bool want) { StoreValue(kWantReturnsKey, int64_t{want}); }

// The lines are the document's blocks; a last empty block (the text ends in a
// line break) is no line of its own, and an empty memo has none.
int TMemo::EntryCount() const {
  const QTextDocument* document = memo_->document();
  if (document->isEmpty()) return 0;
  const int blocks = document->blockCount();
  // A text of a, line feed, b has 2 blocks and 2 lines. With a line feed after the b there are 3
  // blocks, the last one empty, and still 2 lines.
  return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

// The index counts from 0 and must be below EntryCount().
std::string TMemo::EntryAt(int index) const {
  if (HasRawText(kLinesKey)) {
    // Bytes that are not UTF-8, read back as written: cut the written text at its line feeds.
    const std::string text = GetText();
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    // The last line may have no line feed after it. find then gives npos, and npos - start is
    // still more than what is left, so substr takes the rest.
    return text.substr(start, text.find('\n', start) - start);
  }
  return Utf8(memo_->document()->findBlockByNumber(index).text());
}

std::vector<std::string> TMemo::Entries() const {
  std::vector<std::string> entries;
  const int count = EntryCount();
  entries.reserve(static_cast<size_t>(count));
  // The raw text is cut in one pass, while calling EntryAt for each line would search from the
  // beginning every time. The count comes from the document, so this relies on the raw text having
  // as many lines as the document.
  if (HasRawText(kLinesKey)) {
    const std::string text = GetText();
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
      const size_t end = text.find('\n', start);
      entries.push_back(text.substr(start, end - start));
      // After a last line without a line feed, end is npos and start wraps to 0; the loop is over
      // by then, so it is not used.
      start = end + 1;
    }
    return entries;
  }
  QTextBlock block = memo_->document()->begin();
  for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) entries.push_back(Utf8(block.text()));
  return entries;
}

void TMemo::SetEntries(const std::vector<std::string>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Line feeds go between the entries only. An entry that itself holds a line feed becomes two
    // lines when read back.
    if (i > 0) text += '\n';
    text += entries[i];
  }
  // A last empty line needs a line break of its own to count.
  if (!entries.empty() && entries.back().empty()) text += '\n';
  SetText(text);
}
