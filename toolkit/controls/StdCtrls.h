#pragma once
// The standard controls, each a real Qt widget:
//   TButton -> QPushButton             TEdit -> QLineEdit
//   TMemo -> QPlainTextEdit            TLabel -> QLabel (plain text)
//   TListBox -> QListWidget            TComboBox -> editable QComboBox
//   TCheckBox -> QCheckBox             TRadioButton -> QRadioButton
//   TToggleBox -> checkable QPushButton
//   TGroupBox -> QGroupBox             TStaticText -> sunken-framed QLabel
//   TScrollBar -> horizontal QScrollBar
//
// Default bounds (left and top 0): TButton 75x25, TEdit 80x23, TMemo 150x90,
// TListBox 100x100, TComboBox 100x23, TToggleBox 75x25, TGroupBox 185x105,
// TStaticText 65x17, TScrollBar 121x17; TLabel, TCheckBox and TRadioButton
// are auto-sized to their text (the widget's size hint).
//
// The combo box keeps typed text exactly as typed: no completion unless
// AutoComplete is set, and Return in its edit field adds no item. Captions
// of labels and static texts are plain text, never markup.
//
// Click events: a button press (TButton); every change of the checked state,
// by the user or by code (TCheckBox, TToggleBox); becoming checked
// (TRadioButton); a selection change made by the user while ClickOnSelChange
// is set, and a mouse click that changes nothing (TListBox); a left-button
// click inside the control, and for a combo box also an item chosen from its
// drop-down list (all others).
//
// Each class's Declaration() (in its *Controls.cpp, beside its accessors)
// gives the catalogue its name, parent, owner constructor and published
// properties.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/controls/Controls.h"
#include "toolkit/controls/LineEditWidget.h"
#include "toolkit/runtime/StringList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

// A string list that is a widget's own list of entries (a list box's or combo
// box's Items, a memo's Lines): reading and assigning reach the widget.
class TControlStrings : public TStrings {
 public:
  struct TOwner {
    virtual ~TOwner() = default;
    virtual int EntryCount() const = 0;
    virtual std::string EntryAt(int index) const = 0;
    virtual void SetEntries(const std::vector<std::string>& entries) = 0;
    // Every entry in order, as EntryAt gives them one by one.
    virtual std::vector<std::string> Entries() const {
      std::vector<std::string> entries;
      const int count = EntryCount();
      entries.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) entries.push_back(EntryAt(i));
      return entries;
    }
  };
  explicit TControlStrings(TOwner& owner) : owner_(owner) {}
  int Count() const override { return owner_.EntryCount(); }
  std::vector<std::string> ToVector() const override { return owner_.Entries(); }
  // Raises "List index (<i>) out of bounds" outside 0..Count-1.
  std::string Get(int index) const override;
  void Assign(const TStrings& source) override;

 private:
  TOwner& owner_;
};

// Sorted lists (Sorted set) order their entries by text, letter case ignored,
// entries equal but for case in byte order.
void SortEntries(std::vector<std::string>& entries);

class TButton : public TControl {
 public:
  explicit TButton(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  // Default: Return in the window presses the button; Cancel: Escape does.
  // Of several such buttons the one marked last is pressed.
  bool Default() const;
  void SetDefault(bool isDefault);
  bool Cancel() const;
  void SetCancel(bool isCancel);
  // When Default or Cancel was last set to 1: larger is later; 0 while off.
  uint64_t DefaultMark() const { return defaultMark_; }
  uint64_t CancelMark() const { return cancelMark_; }
  // Presses the button as the user does: its click event follows.
  void Press();

 protected:
  bool TextTakesName() const override { return true; }
  bool SizeFollowsText() const override { return true; }
  QPalette::ColorRole ColorRole() const override { return QPalette::Button; }
  QPushButton* button_;
  uint64_t defaultMark_ = 0;
  uint64_t cancelMark_ = 0;
};

// The check box, toggle box and radio button: a checked state whose changes
// by code raise the click event as the user's do.
class TCheckableControl : public TControl {
 public:
  using TControl::TControl;
  // The rows of the checked state, for the declarations of the three classes.
  struct TRows {
    TPropRow Checked, AllowGrayed, State;
  };
  static const TRows& Rows();
  virtual bool Checked() const = 0;
  // Raises the click event when the state changes (radio button: when it becomes checked).
  virtual void SetChecked(bool checked) = 0;
  virtual bool AllowGrayed() const;
  virtual void SetAllowGrayed(bool allow);
  // "cbUnchecked", "cbChecked" or "cbGrayed".
  virtual std::string State() const;
  std::string GetText() const override;
  void SetText(const std::string& text) override;

 protected:
  bool TextTakesName() const override { return true; }
  bool SizeFollowsText() const override { return true; }
};

class TCheckBox : public TCheckableControl {
 public:
  explicit TCheckBox(TComponent* owner);
  static TClassDecl Declaration();
  bool Checked() const override;
  void SetChecked(bool checked) override;
  bool AllowGrayed() const override;
  void SetAllowGrayed(bool allow) override;
  std::string State() const override;
  // The caption's side of the box: taRightJustify (the default) puts the
  // caption right of the box, taLeftJustify left of it.
  std::string Alignment() const;
  void SetAlignment(const std::string& alignment);

 protected:
  bool DefaultAutoSize() const override { return true; }
  QCheckBox* box_;
};

class TToggleBox : public TCheckableControl {
 public:
  explicit TToggleBox(TComponent* owner);
  static TClassDecl Declaration();
  bool Checked() const override;
  void SetChecked(bool checked) override;

 protected:
  QPalette::ColorRole ColorRole() const override { return QPalette::Button; }
  QPushButton* button_;
};

// Radio buttons with the same parent form one group: checking one unchecks
// the others. Unchecking by code really unchecks.
class TRadioButton : public TCheckableControl {
 public:
  explicit TRadioButton(TComponent* owner);
  static TClassDecl Declaration();
  bool Checked() const override;
  void SetChecked(bool checked) override;
  std::string Alignment() const;  // as a check box's
  void SetAlignment(const std::string& alignment);

 protected:
  bool DefaultAutoSize() const override { return true; }
  void ParentChanged() override;
  QRadioButton* radio_;
};

class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  // Selects all of the text when Tab gives the edit the focus.
  bool AutoSelect() const;
  void SetAutoSelect(bool select);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  int MaxLength() const;  // 0: no limit
  void SetMaxLength(int length);
  std::string TextHint() const;
  void SetTextHint(const std::string& hint);
  bool NumbersOnly() const;
  void SetNumbersOnly(bool numbersOnly);
  // emNormal, emNone (nothing shown) or emPassword (a character for each).
  std::string EchoMode() const;
  void SetEchoMode(const std::string& mode);
  // The code (0..255, Latin-1) of the character a password shows for each
  // one; 0: the style's own. Writing one other than 0 makes the edit a
  // password edit (emPassword), 0 a plain one (emNormal).
  int PasswordChar() const;
  void SetPasswordChar(int code);
  std::string Alignment() const;
  void SetAlignment(const std::string& alignment);
  // ecNormal, ecUpperCase or ecLowerCase, applied on every change of the text.
  std::string CharCase() const;
  void SetCharCase(const std::string& charCase);
  // bsSingle (framed) or bsNone.
  std::string BorderStyle() const;
  void SetBorderStyle(const std::string& style);

 protected:
  bool TextTakesName() const override { return true; }
  bool DefaultAutoSize() const override { return true; }
  void AdjustSize() override;  // the height only
  QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
  TColor DefaultColor() const override { return clWindow; }
  TLineEditWidget* Editor() const;
  QLineEdit* edit_;
};

class TMemo : public TControl, private TControlStrings::TOwner {
 public:
  explicit TMemo(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;  // the lines joined by line feeds
  void SetText(const std::string& text) override;
  TStrings* Lines() { return &lines_; }
  // The selected text, line breaks as line feeds; empty without selection.
  std::string SelText() const;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  // The most characters the user can type or paste (a line break counts
  // one); 0: no limit. Lines written by code are never cut.
  int MaxLength() const;
  void SetMaxLength(int length);  // below 0: no limit
  bool WantTabs() const;
  void SetWantTabs(bool want);
  bool WordWrap() const;
  void SetWordWrap(bool wrap);
  // Without WantReturns, Return (without Ctrl) is left to the window, which
  // presses its default button; Ctrl+Return still breaks the line.
  bool WantReturns() const;
  void SetWantReturns(bool want);
  // ssNone, ssHorizontal, ssVertical, ssBoth (always there) or ssAutoHorizontal,
  // ssAutoVertical, ssAutoBoth (as needed). An always horizontal bar stops the
  // wrapping, which WordWrap asks for again once the bar goes.
  std::string ScrollBars() const;
  void SetScrollBars(const std::string& scrollStyle);
  std::string Alignment() const;
  void SetAlignment(const std::string& alignment);
  std::string BorderStyle() const;
  void SetBorderStyle(const std::string& style);
  std::string CharCase() const;
  void SetCharCase(const std::string& charCase);

 protected:
  bool TextTakesName() const override { return true; }
  QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
  TColor DefaultColor() const override { return clWindow; }
  int EntryCount() const override;
  std::string EntryAt(int index) const override;
  // In one walk over the document's blocks: finding a block by its number
  // searches the document each time.
  std::vector<std::string> Entries() const override;
  void SetEntries(const std::vector<std::string>& entries) override;
  void ApplyWrap();
  // Cases the `added` characters from `from` on, as CharCase says.
  void ApplyCharCase(int from, int added);
  QPlainTextEdit* memo_;
  TControlStrings lines_;
  bool wordWrap_ = true;
  std::string scrollBars_ = "ssNone";
  TLineEditWidget::TCharCase charCase_ = TLineEditWidget::TCharCase::Normal;
  bool casing_ = false;
};

class TListBox : public TControl, private TControlStrings::TOwner {
 public:
  explicit TListBox(TComponent* owner);
  static TClassDecl Declaration();
  TStrings* Items() { return &items_; }
  // The selected row (single selection) or the current row (multiple); -1 for none.
  int ItemIndex() const;
  // -1 clears the selection; raises "List index (<i>) out of bounds" beyond the items.
  void SetItemIndex(int index);
  bool MultiSelect() const;
  void SetMultiSelect(bool multi);
  bool ExtendedSelect() const;
  void SetExtendedSelect(bool extended);
  bool Sorted() const;
  void SetSorted(bool sorted);
  int TopIndex() const;
  void SetTopIndex(int index);
  bool ClickOnSelChange() const;
  std::string BorderStyle() const;  // bsSingle or bsNone (no frame)
  void SetBorderStyle(const std::string& style);

  // Called by the widget: the user changed the selection, or released the mouse.
  void UserSelectionChanged();
  void UserMouseReleased(bool inside);
  void UserMousePressed() { selectionClickedSincePress_ = false; }

 protected:
  // The name is kept as a text the list box neither shows nor publishes.
  bool TextTakesName() const override { return true; }
  std::string NamedText() const override { return namedText_; }
  void SetNamedText(const std::string& text) override { namedText_ = text; }
  QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
  TColor DefaultColor() const override { return clWindow; }
  int EntryCount() const override;
  std::string EntryAt(int index) const override;
  void SetEntries(const std::vector<std::string>& entries) override;
  QListWidget* list_;
  TControlStrings items_;
  std::string namedText_;
  bool selectionClickedSincePress_ = false;
};

class TComboBox : public TControl, private TControlStrings::TOwner {
 public:
  explicit TComboBox(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;  // what the edit field shows
  // Also selects the item of that exact text, if there is one.
  void SetText(const std::string& text) override;
  std::string Text() const { return GetText(); }
  TStrings* Items() { return &items_; }
  // The item whose text the edit field shows; -1 when it shows none.
  int ItemIndex() const;
  // Shows that item's text; -1 empties the field. Raises beyond the items.
  void SetItemIndex(int index);
  // Selects all of the edit field's text when Tab gives the box the focus.
  bool AutoSelect() const;
  void SetAutoSelect(bool select);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  int MaxLength() const;
  void SetMaxLength(int length);
  bool Sorted() const;
  void SetSorted(bool sorted);
  int DropDownCount() const;
  void SetDropDownCount(int count);
  // Inline completion of typed text from the items (off by default, so typed text stays exact).
  bool AutoComplete() const;
  void SetAutoComplete(bool complete);
  std::string AutoCompleteText() const;
  std::string BorderStyle() const;  // bsSingle or bsNone (no frame)
  void SetBorderStyle(const std::string& style);
  // The edit field's character case, as an edit's.
  std::string CharCase() const;
  void SetCharCase(const std::string& charCase);

 protected:
  bool TextTakesName() const override { return true; }
  bool DefaultAutoSize() const override { return true; }
  void AdjustSize() override;  // the height only
  QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
  TColor DefaultColor() const override { return clWindow; }
  int EntryCount() const override;
  std::string EntryAt(int index) const override;
  void SetEntries(const std::vector<std::string>& entries) override;
  // Runs a write of the items or the text as one change of the text: Qt's
  // box passes through other texts on the way (none while the list is
  // refilled, the first item added), each a currentTextChanged of its own.
  // Signals once with the text it ends with, or not at all when that stays.
  void ChangeTextOnce(const std::function<void()>& steps);
  QComboBox* combo_;
  TControlStrings items_;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  bool WordWrap() const;
  void SetWordWrap(bool wrap);
  // An & in the caption marks the mnemonic (underlined; && shows one &).
  bool ShowAccelChar() const;
  void SetShowAccelChar(bool show);
  // Transparent labels show no background colour.
  bool Transparent() const;
  void SetTransparent(bool transparent);
  std::string Alignment() const;
  void SetAlignment(const std::string& alignment);
  std::string Layout() const;  // tlTop, tlCenter or tlBottom
  void SetLayout(const std::string& layout);

 protected:
  bool TextTakesName() const override { return true; }
  bool SizeFollowsText() const override { return true; }
  bool DefaultAutoSize() const override { return true; }
  bool FillsBackground() const override { return !Transparent(); }
  bool HasTabOrder() const override { return false; }
  void AdjustSize() override;
  QLabel* label_;
};

class TStaticText : public TControl {
 public:
  explicit TStaticText(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  bool ShowAccelChar() const;
  void SetShowAccelChar(bool show);
  bool Transparent() const;
  void SetTransparent(bool transparent);
  std::string Alignment() const;
  void SetAlignment(const std::string& alignment);

 protected:
  bool TextTakesName() const override { return true; }
  bool SizeFollowsText() const override { return true; }
  bool FillsBackground() const override { return !Transparent(); }
  QLabel* label_;
};

class TGroupBox : public TControl {
 public:
  explicit TGroupBox(TComponent* owner);
  static TClassDecl Declaration();
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  bool HoldsControls() const override { return true; }

 protected:
  bool TextTakesName() const override { return true; }
  QGroupBox* group_;
};

class TScrollBar : public TControl {
 public:
  explicit TScrollBar(TComponent* owner);
  static TClassDecl Declaration();
  int Min() const;
  int Max() const;
  int Position() const;
  int SmallChange() const;
  int LargeChange() const;
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);  // kept within Min..Max
  void SetSmallChange(int change);
  void SetLargeChange(int change);  // the step of a click beside the thumb
  // The part of the range the thumb's length stands for; 0 (or less): the
  // shortest thumb.
  int PageSize() const;
  void SetPageSize(int size);
  std::string Kind() const;  // "sbHorizontal" or "sbVertical"

 protected:
  QScrollBar* bar_;
};
