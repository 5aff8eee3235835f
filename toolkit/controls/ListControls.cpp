// TListBox and TComboBox, and the string lists that are their Items.
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/EnumValues.h"
#include "toolkit/controls/ItemSizeCache.h"
#include "toolkit/controls/LineEditWidget.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/controls/StdCtrls.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Each key must be made from the same name as the row in Declaration, since StoredOrdinal and
// StoreValue find the value by it.
const int kTextKey = TControl::PropertyKey("Text");
const int kSortedKey = TControl::PropertyKey("Sorted");
const int kExtendedSelectKey = TControl::PropertyKey("ExtendedSelect");
const int kClickOnSelChangeKey = TControl::PropertyKey("ClickOnSelChange");

// An entry whose bytes are not UTF-8 keeps them here, to be read back as written.
constexpr int kRawBytesRole = Qt::UserRole + 1;

// Builds the exception and leaves the throwing to the caller; index 5 gives "List index (5) out of
// bounds".
Exception ListIndexError(int index) { return Exception("List index (" + std::to_string(index) + ") out of bounds"); }

// The length is passed along, so a zero byte inside an entry does not end it. Bytes that are not
// UTF-8 turn into replacement characters, which ToQtEntries detects.
QString ToQString(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Undoes ToQString for valid UTF-8 alone; that is what makes the comparison in ToQtEntries a test
// of validity.
std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The entries as Qt texts, and for each entry that is not valid UTF-8 its bytes.
struct TQtEntries {
  // The position in this list is the row the entry gets in the control.
  QStringList Texts;
  // The number is a row of Texts, so the pairs hold good only while the control's rows are in that
  // same order.
  std::vector<std::pair<int, QByteArray>> Raw;
};

TQtEntries ToQtEntries(const std::vector<std::string>& entries) {
  TQtEntries out;
  out.Texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) {
    QString text = ToQString(entry);
    // An entry survives the trip to QString and back only if it is valid UTF-8. The single byte FF
    // becomes U+FFFD, which encodes as EF BF BD, so the two differ and the byte itself is kept.
    if (Utf8(text) != entry)
      out.Raw.emplace_back(static_cast<int>(out.Texts.size()), QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
    // Has to follow the check above, which takes the size of Texts before this push as the row of
    // the entry.
    out.Texts.push_back(std::move(text));
  }
  return out;
}

// The entries in the order the control shows them: sorted when it sorts.
TQtEntries ShownEntries(const std::vector<std::string>& entries, bool sorted) {
  if (!sorted) return ToQtEntries(entries);
  // The bytes are sorted before the conversion, so that the rows noted in Raw are those of the
  // sorted order. The caller's vector stays as it was.
  std::vector<std::string> copy = entries;
  SortEntries(copy);
  return ToQtEntries(copy);
}

// The kept bytes win over the text. An item that was given none yields an invalid QVariant, and
// its text then encodes to exactly the entry that was written.
std::string EntryText(const QVariant& raw, const QString& text) {
  if (raw.isValid()) {
    const QByteArray bytes = raw.toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  return Utf8(text);
}

// Tells the list box of the user's mouse presses and releases on its items.
class TListWidget : public QListWidget {
 public:
  // Null until the TListBox constructor has set it, hence the checks in the handlers.
  TListBox* Owner = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Told before Qt handles the press, because that handling may change the selection and so call
    // UserSelectionChanged, which must find the press already noted.
    if (Owner && event->button() == Qt::LeftButton) Owner->UserMousePressed();
    QListWidget::mousePressEvent(event);
  }
  // Qt delivers the second press of a double click as this event and not as a mousePressEvent, so
  // it has to be noted here as well.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (Owner && event->button() == Qt::LeftButton) Owner->UserMousePressed();
    QListWidget::mouseDoubleClickEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QListWidget::mouseReleaseEvent(event);  // a selection change made on release comes first
    // A release outside the viewport, after dragging off the list, is passed on as not inside and
    // gives no click.
    if (Owner && event->button() == Qt::LeftButton)
      Owner->UserMouseReleased(viewport()->rect().contains(event->position().toPoint()));
  }
};

// Knows whether an `activated` signal comes from the drop-down list: Qt closes
// the list right before it reports the item chosen there.
class TComboWidget : public QComboBox {
 public:
  // Reading the flag also clears it, so one closing of the list accounts for at most one
  // `activated`.
  bool TakeChoice() { return std::exchange(listJustClosed_, false); }

 protected:
  void hidePopup() override {
    QComboBox::hidePopup();
    // The flag lives only until the event loop runs again. A list closed without a choice
    // therefore leaves nothing behind that a later `activated`, say from a key, could be mistaken
    // for.
    listJustClosed_ = true;
    QTimer::singleShot(0, this, [this] { listJustClosed_ = false; });
  }

 private:
  bool listJustClosed_ = false;
};

}  // namespace

// EntryAt does not check its index, so the range is checked here: with 3 entries 0 to 2 pass,
// while -1 and 3 throw.
std::string TControlStrings::Get(int index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return owner_.EntryAt(index);
}

void TControlStrings::Assign(const TStrings& source) {
  // Assigning a list to itself would rebuild the same entries and lose the selection on the way.
  if (&source == this) return;
  owner_.SetEntries(source.ToVector());
}

// Sorts without regard to case, and entries equal but for case by their bytes: pear, apple, Apple
// becomes Apple, apple, pear, as A (0x41) comes before a (0x61). The Qt texts are made once per
// entry and not in each comparison.
void SortEntries(std::vector<std::string>& entries) {
  std::vector<std::pair<QString, std::string>> keyed;
  keyed.reserve(entries.size());
  // std::move is a mere cast here; the string is moved when the pair is built, after ToQString has
  // read it.
  for (std::string& entry : entries) keyed.emplace_back(ToQString(entry), std::move(entry));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const int folded = a.first.compare(b.first, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.second < b.second;
  });
  // The loop above emptied the strings of `entries` but kept its size, so every slot is filled
  // again.
  for (size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].second);
}

// ---- TListBox

TListBox::TListBox(TComponent* owner)
    : TControl(owner, ClassInfoOf("TListBox"), new TListWidget),
      list_(static_cast<QListWidget*>(widget_.data())),
      items_(*this) {
  // The widget is made in the initializer list as a TListWidget, which makes this cast valid; its
  // owner can be set only now.
  static_cast<TListWidget*>(list_)->Owner = this;
  // The list is the delegate's parent and deletes it, as setItemDelegate takes no ownership.
  list_->setItemDelegate(new TSizeCachingDelegate(list_));
  SetBounds(0, 0, 100, 100);
  // The signal also comes when code changes the selection; UserSelectionChanged sorts those cases
  // out.
  QObject::connect(list_, &QListWidget::itemSelectionChanged, Link(), [this] { UserSelectionChanged(); });
}

// clang-format off
TClassDecl TListBox::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // Rows with member pointers go through the getters and setters below, while a Stored row names
  // just a default. The default of ClickOnSelChange here and the fallback in ClickOnSelChange()
  // must agree, both being 1.
  return {
      .Name = "TListBox",
      .Parent = "TCustomListBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "list of entries",
          .NameShown = "nowhere that can be seen",
          .Click = "`click ListBox1 INDEX`, INDEX being the selected entry from 0 (`-1` for none), when the user changes "
                   "the selection (mouse or keyboard) while `ClickOnSelChange` is 1 (the default), and on a mouse click "
                   "that leaves it unchanged; a `set` of `ItemIndex` notifies nobody",
          .Watched = "ItemIndex",
          .Picture = {
              .Instructions = "create TListBox {Left=10,Top=10,Width=120,Height=80}\n"
                              "set ListBox1 Items.CommaText=\"apple,pear,plum,cherry\"\n"
                              "set ListBox1 ItemIndex=1",
              .Shows = "A list box with the entries apple, pear, plum and cherry, pear selected (ItemIndex=1)",
          },
      },
      .Create = Make<TListBox>(),
      .Props = Join(c.Widget(), {
          c.Color, c.Enabled, c.ParentFont, c.ParentShowHint, c.TabOrder, c.TabStop, c.Font, c.PopupMenu,
          Bool("ClickOnSelChange", Stored(true)).Does("the user's selection notifies"),
          Int("Columns", "LongInt", Stored(0)).Does(kept::NoQtEquivalent),
          Bool("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect)
              .Does("Shift and Ctrl extend the selection"),
          Bool("IntegralHeight", Stored(false)).Does(kept::NoQtEquivalent),
          Int("ItemHeight", "LongInt", Stored(0)).Does(kept::NoQtEquivalent),
          Int("ItemIndex", "LongInt", &TListBox::ItemIndex, &TListBox::SetItemIndex).Does("selects the item"),
          Bool("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Does("selects several items"),
          Bool("ParentColor", Stored(false)).Does(kept::NoParentColor),
          Int("ScrollWidth", "LongInt", Stored(0)).Does(kept::NoQtEquivalent),
          Bool("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Does("sorts the items"),
          Int("TopIndex", "LongInt", &TListBox::TopIndex, &TListBox::SetTopIndex).Does("scrolls the item to the top"),
          List("Items", &TListBox::Items).Does("the items shown"),
          Enum("BorderStyle", "TBorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle)
              .Does("bsNone: no frame"),
          Enum("Style", "TListBoxStyle", Stored("lbStandard")),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnDrawItem", "OnEnter", "OnExit",
          "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
          "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
          "OnSelectionChange", "OnShowHint", "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

int TListBox::EntryCount() const { return list_->count(); }

std::string TListBox::EntryAt(int index) const {
  // The index must be in range, as item() returns null for any other.
  const QListWidgetItem* item = list_->item(index);
  return EntryText(item->data(kRawBytesRole), item->text());
}

void TListBox::SetEntries(const std::vector<std::string>& entries) {
  // With Sorted on, the order given is not kept anywhere: the rows hold the sorted entries, and
  // these are what EntryAt reads back.
  const TQtEntries qt = ShownEntries(entries, Sorted());
  list_->clear();
  list_->addItems(qt.Texts);
  // The list was emptied before the texts were added, so row numbers in Raw match the list's rows.
  for (const auto& [row, bytes] : qt.Raw) list_->item(row)->setData(kRawBytesRole, bytes);
}

int TListBox::ItemIndex() const {
  // In single selection the selected row counts, not the current one: a row can be current without
  // being selected, and the answer is then -1. With several selected there is no one selected row,
  // so the current row is given.
  if (list_->selectionMode() == QAbstractItemView::SingleSelection) {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
  }
  return list_->currentRow();
}

void TListBox::SetItemIndex(int index) {
  // -1 is allowed and means no entry; with 3 entries -1 to 2 are accepted.
  if (index < -1 || index >= list_->count()) throw ListIndexError(index);
  if (index < 0) {
    // Both steps are needed, since ItemIndex reads the selection in single selection mode and the
    // current row in the others.
    list_->clearSelection();
    list_->setCurrentRow(-1);
  } else {
    list_->setCurrentRow(index);
  }
}

bool TListBox::MultiSelect() const { return list_->selectionMode() != QAbstractItemView::SingleSelection; }

void TListBox::SetMultiSelect(bool multi) {
  if (!multi) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    return;
  }
  // Extended selection replaces the selection on a plain click and extends it with Shift or Ctrl;
  // multi selection toggles each item clicked.
  list_->setSelectionMode(ExtendedSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

bool TListBox::ExtendedSelect() const { return StoredOrdinal(kExtendedSelectKey, 1) != 0; }

void TListBox::SetExtendedSelect(bool extended) {
  StoreValue(kExtendedSelectKey, int64_t{extended});
  // The value is stored first because SetMultiSelect reads it back to choose the mode. In single
  // selection it is just kept, for when MultiSelect is turned on.
  if (MultiSelect()) SetMultiSelect(true);
}

bool TListBox::Sorted() const { return StoredOrdinal(kSortedKey, 0) != 0; }

void TListBox::SetSorted(bool sorted) {
  if (sorted == Sorted()) return;
  // Must come before SetEntries, which asks Sorted() whether to sort. Turning sorting off leaves
  // the entries in their sorted order, as the earlier one is not kept.
  StoreValue(kSortedKey, int64_t{sorted});
  if (sorted) SetEntries(items_.ToVector());
}

int TListBox::TopIndex() const {
  // The item under the viewport's top left corner; an empty list has none there and gives 0.
  const QModelIndex top = list_->indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : 0;
}

void TListBox::SetTopIndex(int index) {
  // An index outside the list is ignored here, whereas SetItemIndex throws.
  if (QListWidgetItem* item = list_->item(index)) list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

bool TListBox::ClickOnSelChange() const { return StoredOrdinal(kClickOnSelChangeKey, 1) != 0; }

void TListBox::UserSelectionChanged() {
  // Returning here leaves the flag untouched, so with ClickOnSelChange at 0 it is up to the mouse
  // release whether a click is reported.
  if (ChangingByCode() || !ClickOnSelChange()) return;
  selectionClickedSincePress_ = true;
  UserClick();
}

void TListBox::UserMouseReleased(bool inside) {
  // A click that changed the selection has been reported already.
  const bool report = inside && !selectionClickedSincePress_;
  // Set whether or not a click is reported, so that another release without a press in between
  // reports nothing.
  selectionClickedSincePress_ = true;
  if (report) UserClick();
}

// ---- TComboBox

TComboBox::TComboBox(TComponent* owner)
    : TControl(owner, ClassInfoOf("TComboBox"), new TComboWidget),
      combo_(static_cast<QComboBox*>(widget_.data())),
      items_(*this) {
  // The combo box takes ownership of the editor. AutoSelect, MaxLength and CharCase below cast
  // lineEdit() to this type, so no other kind of editor may be put in its place.
  combo_->setLineEdit(new TLineEditWidget);  // editable
  combo_->setCompleter(nullptr);  // typed text stays as typed
  // Return in the edit field adds no item.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(8);
  SetBounds(0, 0, 100, 23);
  WatchMouseClicks(combo_);
  // The edit field is a widget of its own and receives its own mouse events, so watching the combo
  // box alone would miss them.
  WatchMouseClicks(combo_->lineEdit());
  QObject::connect(combo_, &QComboBox::activated, Link(), [this] {
    // Qt also emits `activated` for choices made without the list, such as by arrow key or wheel;
    // those are not clicks.
    if (static_cast<TComboWidget*>(combo_)->TakeChoice()) UserClick();
  });
}

// clang-format off
TClassDecl TComboBox::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // AutoCompleteText has a getter and no setter, as its value follows from AutoComplete.
  return {
      .Name = "TComboBox",
      .Parent = "TCustomComboBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "edit field with a drop-down list",
          .NameShown = "as its `Text`",
          .Click = "`click ComboBox1 TEXT`, TEXT being its current text, on a click on its edit field or its arrow and when "
                   "the user chooses an entry of its list",
          .Watched = "Text",
          .Picture = {
              // The second one with its list open: a click on its arrow.
              .Instructions = "create TComboBox {Text=pear,Left=10,Top=10,Width=120}\n"
                              "set ComboBox1 Items.CommaText=\"apple,pear,plum\"\n"
                              "create TComboBox {Text=plum,Left=150,Top=10,Width=120}\n"
                              "set ComboBox2 Items.CommaText=\"apple,pear,plum\"",
              .Clicks = "260,20",
              .Shows = "Two combo boxes: one showing pear, and one showing plum with its list of apple, pear and plum dropped down",
          },
      },
      .Create = Make<TComboBox>(),
      .Props = Join(c.Widget(), {
          c.AutoSize.Does("height to the font"), c.Color, c.Enabled, c.ParentFont, c.ParentShowHint, c.TabOrder,
          c.TabStop, c.Text, c.Font, c.PopupMenu,
          Bool("ArrowKeysTraverseList", Stored(true)).Does(kept::NoQtEquivalent),
          Bool("AutoComplete", &TComboBox::AutoComplete, &TComboBox::SetAutoComplete)
              .Does("completes typing from the items"),
          Bool("AutoDropDown", Stored(false)).Does(kept::NoQtEquivalent),
          Bool("AutoSelect", &TComboBox::AutoSelect, &TComboBox::SetAutoSelect).Does("Tab selects all the text"),
          Int("DropDownCount", "LongInt", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount)
              .Does("rows the drop-down list shows"),
          Int("ItemHeight", "LongInt", Stored(0)).Does(kept::NoQtEquivalent),
          Int("ItemIndex", "LongInt", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Does("shows the item"),
          Int("ItemWidth", "LongInt", Stored(0)).Does(kept::NoQtEquivalent),
          Int("MaxLength", "LongInt", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Does("limits typing and pasting"),
          Bool("ParentColor", Stored(false)).Does(kept::NoParentColor),
          Bool("ReadOnly", &TComboBox::ReadOnly, &TComboBox::SetReadOnly).Does("refuses typing"),
          Bool("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Does("sorts the items"),
          List("Items", &TComboBox::Items).Does("the items of the drop-down list"),
          Set("AutoCompleteText", "TComboBoxAutoCompleteText", &TComboBox::AutoCompleteText),
          Enum("BorderStyle", "TBorderStyle", &TComboBox::BorderStyle, &TComboBox::SetBorderStyle)
              .Does("bsNone: no frame"),
          Enum("CharCase", "TEditCharCase", &TComboBox::CharCase, &TComboBox::SetCharCase)
              .Does("turns the edit field's text to upper or lower case, typed or set"),
          Enum("Style", "TComboBoxStyle", Stored("csDropDown")),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnChangeBounds", "OnClick", "OnCloseUp", "OnContextPopup", "OnDblClick", "OnDrawItem",
          "OnDropDown", "OnEditingDone", "OnEnter", "OnExit", "OnGetItems", "OnKeyDown", "OnKeyPress", "OnKeyUp",
          "OnMeasureItem", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
          "OnMouseWheelDown", "OnMouseWheelUp", "OnSelect", "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

std::string TComboBox::GetText() const { return FromQt(kTextKey, combo_->currentText()); }

void TComboBox::SetText(const std::string& text) {
  const QString shown = ToQt(kTextKey, text);
  // Also called when a new combo box takes its name, outside a property write.
  TCodeChange change(*this);
  // Of several equal entries the first is taken. The case must match: with an entry pear, the text
  // Pear is shown as free text with no item selected.
  const int index = combo_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
  ChangeTextOnce([&] {
    if (index >= 0) {
      combo_->setCurrentIndex(index);
    } else {
      // Deselecting empties the edit field, so the new text has to be set after it.
      combo_->setCurrentIndex(-1);
      combo_->setEditText(shown);
    }
  });
}

// Runs steps that may change the text several times and reports the outcome once, or not at all if
// the text ends as it began. Going from pear over an empty text to plum gives one
// currentTextChanged, with plum.
void TComboBox::ChangeTextOnce(const std::function<void()>& steps) {
  const QString before = combo_->currentText();
  {
    // Silences the combo box alone. The editor's own textChanged still arrives, so TLineEditWidget
    // goes on applying its character case during the steps.
    const QSignalBlocker quiet(combo_);
    steps();
  }
  const QString after = combo_->currentText();
  // Stands outside the blocker's scope, as the signal would otherwise be swallowed too.
  if (after != before) emit combo_->currentTextChanged(after);
}

int TComboBox::EntryCount() const { return combo_->count(); }

std::string TComboBox::EntryAt(int index) const {
  // An entry without kept bytes, being valid UTF-8, has no data under this role, and EntryText
  // falls back on the item's text.
  return EntryText(combo_->itemData(index, kRawBytesRole), combo_->itemText(index));
}

void TComboBox::SetEntries(const std::vector<std::string>& entries) {
  const TQtEntries qt = ShownEntries(entries, Sorted());
  // The edit field keeps its text; no item is selected afterwards (Qt would
  // select the first item added to an empty list).
  const QString text = combo_->currentText();
  ChangeTextOnce([&] {
    combo_->clear();
    combo_->addItems(qt.Texts);
    for (const auto& [row, bytes] : qt.Raw) combo_->setItemData(row, bytes, kRawBytesRole);
    // Deselecting clears the edit field, so the saved text is put back last.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(text);
  });
}

int TComboBox::ItemIndex() const {
  const int index = combo_->currentIndex();
  // Typing leaves Qt's current index alone. If pear at index 1 was chosen and the user makes it
  // pearl, Qt still says 1, but the texts differ and the answer is -1.
  return index >= 0 && combo_->itemText(index) == combo_->currentText() ? index : -1;
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= combo_->count()) throw ListIndexError(index);
  ChangeTextOnce([&] {
    // With no item selected, any text in the field is free text, and setting -1 empties it
    // directly; in the other cases the text follows the index.
    if (index < 0 && combo_->currentIndex() < 0)
      combo_->setEditText(QString());
    else
      combo_->setCurrentIndex(index);
  });
}

bool TComboBox::AutoSelect() const { return static_cast<const TLineEditWidget*>(combo_->lineEdit())->AutoSelect; }
void TComboBox::SetAutoSelect(bool select) { static_cast<TLineEditWidget*>(combo_->lineEdit())->AutoSelect = select; }

bool TComboBox::ReadOnly() const { return combo_->lineEdit()->isReadOnly(); }
void TComboBox::SetReadOnly(bool readOnly) { combo_->lineEdit()->setReadOnly(readOnly); }

int TComboBox::MaxLength() const { return static_cast<const TLineEditWidget*>(combo_->lineEdit())->MaxLength(); }
void TComboBox::SetMaxLength(int length) { static_cast<TLineEditWidget*>(combo_->lineEdit())->SetMaxLength(length); }

bool TComboBox::Sorted() const { return StoredOrdinal(kSortedKey, 0) != 0; }

void TComboBox::SetSorted(bool sorted) {
  if (sorted == Sorted()) return;
  // Stored before the entries are rebuilt, because SetEntries reads it. The rebuild keeps the edit
  // field's text but leaves no item selected, so ItemIndex is -1 afterwards.
  StoreValue(kSortedKey, int64_t{sorted});
  if (sorted) SetEntries(items_.ToVector());
}

int TComboBox::DropDownCount() const { return combo_->maxVisibleItems(); }
// At least one row is shown: 0 and negative counts become 1.
void TComboBox::SetDropDownCount(int count) { combo_->setMaxVisibleItems(std::max(count, 1)); }

// There is no separate flag: having a completer is the state, and the constructor starts without
// one.
bool TComboBox::AutoComplete() const { return combo_->completer() != nullptr; }

void TComboBox::SetAutoComplete(bool complete) {
  if (complete == AutoComplete()) return;
  // Fetched before the change, since the combo box no longer knows the old completer once it is
  // replaced.
  QCompleter* old = combo_->completer();
  if (complete) {
    // Completes from the combo box's own model, so later changes of the items need no update here.
    auto* completer = new QCompleter(combo_->model(), combo_);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo_->setCompleter(completer);
  } else {
    combo_->setCompleter(nullptr);
    // The completer is a child of the combo box, which would otherwise keep it until its own end.
    // It is detached first so that the editor never refers to a deleted one.
    delete old;
  }
}

std::string TComboBox::AutoCompleteText() const {
  return AutoComplete() ? "cbactEnabled,cbactEndOfLineComplete,cbactSearchAscending"
                        : "cbactEndOfLineComplete,cbactSearchAscending";
}

// Fits the height alone; the width stays as it was set.
void TComboBox::AdjustSize() { SetHeight(combo_->sizeHint().height()); }

std::string TListBox::BorderStyle() const { return FrameBorderStyle(*list_); }
void TListBox::SetBorderStyle(const std::string& style) { SetFrameBorderStyle(*list_, style); }

std::string TComboBox::BorderStyle() const { return combo_->hasFrame() ? "bsSingle" : "bsNone"; }
void TComboBox::SetBorderStyle(const std::string& style) { combo_->setFrame(HasFrame(style)); }

std::string TComboBox::CharCase() const {
  return CharCaseName(static_cast<const TLineEditWidget*>(combo_->lineEdit())->CharCase());
}

void TComboBox::SetCharCase(const std::string& charCase) {
  // The editor recases the text it holds at once, and then each later change. The entries of the
  // list keep their case.
  static_cast<TLineEditWidget*>(combo_->lineEdit())->SetCharCase(CharCaseOf(charCase));
}
