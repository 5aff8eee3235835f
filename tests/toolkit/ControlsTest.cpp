// The standard controls as real Qt widgets: properties reach the widget's
// state, the text takes the name, and the click event follows the user's
// actions (and the code's, where the toolkit says so).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "toolkit/ClassInfos.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

namespace {

// EveryPropertyOfEveryClassReads creates one control for each name here and in kAncestorClasses. A
// class named in neither list is not walked by that test, so a new widget class needs an entry
// here.
const std::vector<std::string> kWidgetClasses{"TScrollBar", "TGroupBox",  "TComboBox", "TListBox",
                                              "TEdit",      "TMemo",      "TStaticText", "TButton",
                                              "TCheckBox",  "TToggleBox", "TRadioButton", "TLabel"};
// These bases can be created by name just like the classes above, so a property is also read on an
// object of the base class itself and not just through a descendant.
const std::vector<std::string> kAncestorClasses{
    "TCustomScrollBar", "TWinControl",       "TControl",      "TCustomGroupBox", "TCustomComboBox",
    "TCustomListBox",   "TCustomEdit",       "TCustomMemo",   "TCustomStaticText", "TCustomButton",
    "TButtonControl",   "TCustomCheckBox",   "TCustomLabel",  "TGraphicControl"};

// Gives the Qt widget behind a control as the type the test expects. A widget of another type is
// reported with the control's class name and comes back as null. The check is an EXPECT because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value.
template <class W>
W* QtOf(TControl* control) {
  auto* widget = qobject_cast<W*>(control->Widget());
  EXPECT_NE(widget, nullptr) << control->ClassType().ClassName;
  return widget;
}

// Fixture with one shown form that owns the controls a test makes, and one list of click senders.
// The raw pointers from Make and Place stay valid until the test deletes the control or TearDown
// resets the form, so a test need not free them.
class ControlsTest : public ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
    form_->SetName("Form1");
    // Place gives this same handler to its controls, so clicks_ holds the clicks of the form and
    // its children in the order they came. It stores the sender's name and not the pointer, so an
    // entry stays readable after the control is deleted.
    form_->OnClick = [this](TControl* sender) { clicks_.push_back(sender->Name()); };
    // Qt calls a child visible only while its ancestors are visible too, so the isVisible() checks
    // below need a shown form. The event loop then runs once to deliver what showing has queued.
    form_->Show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the form and the controls it owns go while what
    // the base fixture set up still stands.
    form_.reset();
    ApplicationFixture::TearDown();
  }

  // A fresh control of the class, owned by the form, named but without parent or click handler.
  TControl* Make(const std::string& cls, const std::string& name) {
    // The form passed to Create becomes the owner, which decides lifetime; the parent, which
    // decides where the control is shown, is set separately. The cast gives null for a class that
    // is not a control.
    auto* control = dynamic_cast<TControl*>(ClassInfoOf(cls).Create(form_.get()));
    EXPECT_NE(control, nullptr) << cls;
    // An empty name may be used by several controls at once, as DefaultBounds does. Other names
    // must be unique within the form, and case does not count: "edit2" is refused beside "Edit2".
    control->SetName(name);
    return control;
  }
  // As a created widget ends up: on the form, reporting clicks.
  TControl* Place(const std::string& cls, const std::string& name) {
    TControl* control = Make(cls, name);
    control->SetParent(form_.get());
    // The handler comes last, so nothing the control might raise while it is named and parented
    // lands in clicks_. A test starts with an empty list and sees just what its own steps cause.
    control->OnClick = form_->OnClick;
    return control;
  }

  std::unique_ptr<TForm> form_;
  std::vector<std::string> clicks_;
};

using Clicks = std::vector<std::string>;

// The next widget that Tab reaches.
QWidget* NextTab(QWidget* widget) {
  // The focus chain is a ring that also holds widgets Tab skips, such as labels and the form's own
  // window, so the loop steps over those without the TabFocus flag. It stops at the starting
  // widget at the latest, which is the answer when no other widget takes Tab.
  QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// ---- the widget's state

TEST_F(ControlsTest, ButtonCaptionAndBoundsAreThePushButtonsState) {
  TControl* button = Place("TButton", "Button1");
  SetStr(*button, "Caption", "Press me");
  SetOrd(*button, "Left", 10);
  SetOrd(*button, "Top", 20);
  SetOrd(*button, "Width", 90);
  SetOrd(*button, "Height", 30);
  auto* qt = QtOf<QPushButton>(button);
  EXPECT_EQ(qt->text(), "Press me");
  EXPECT_EQ(qt->geometry(), QRect(10, 20, 90, 30));
  EXPECT_EQ(qt->parentWidget(), form_->Widget());
  EXPECT_TRUE(qt->isVisible());
  // What the user does to the widget is what the properties read.
  qt->setGeometry(5, 6, 70, 20);
  qt->setText("Changed");
  // Left was written as 10 and the widget was then moved to 5 behind the property's back. Reading
  // 5 shows that the getter asks the widget; a value remembered from the write would still give
  // 10.
  EXPECT_EQ(Ord(*button, "Left"), 5);
  EXPECT_EQ(Ord(*button, "Top"), 6);
  EXPECT_EQ(Ord(*button, "Width"), 70);
  EXPECT_EQ(Ord(*button, "Height"), 20);
  EXPECT_EQ(Str(*button, "Caption"), "Changed");
}

TEST_F(ControlsTest, DefaultBounds) {
  struct Case {
    std::string cls;
    int width, height;  // 0: the widget's size hint
  };
  const std::vector<Case> cases{
      {"TButton", 75, 25},    {"TEdit", 80, 23},    {"TMemo", 150, 90},      {"TListBox", 100, 100},
      {"TComboBox", 100, 23}, {"TToggleBox", 75, 25}, {"TGroupBox", 185, 105}, {"TStaticText", 65, 17},
      {"TScrollBar", 121, 17}, {"TWinControl", 75, 50}, {"TCheckBox", 0, 0},  {"TRadioButton", 0, 0}};
  for (const Case& c : cases) {
    // No name is given because the text takes the name: for the check box and the radio button a
    // name would become the caption and change the size being tested.
    TControl* control = Make(c.cls, "");
    // A width of 0 in the table selects the size hint, which depends on style and font and so
    // cannot be written as a number. TButton is compared with 75 x 25, TCheckBox with whatever its
    // widget suggests.
    const QSize expected = c.width ? QSize(c.width, c.height) : control->Widget()->sizeHint();
    EXPECT_EQ(control->Widget()->geometry(), QRect(QPoint(0, 0), expected)) << c.cls;
  }
}

TEST_F(ControlsTest, AutoSizedControlsFollowTheirText) {
  for (const std::string cls : {"TLabel", "TCheckBox", "TRadioButton"}) {
    TControl* control = Make(cls, "");
    SetStr(*control, "Caption", "A much longer caption than before");
    EXPECT_EQ(control->Widget()->size(), control->Widget()->sizeHint()) << cls;
    EXPECT_GT(Ord(*control, "Width"), 100) << cls;
    // With AutoSize off, the short caption must leave the width that the long one produced. A
    // control still following its text would shrink well below 100 pixels for "x".
    SetOrd(*control, "AutoSize", 0);
    SetStr(*control, "Caption", "x");
    EXPECT_GT(Ord(*control, "Width"), 100) << cls << " keeps its size without AutoSize";
  }
}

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
  // Qt has no value for "no limit", so 0 must be translated in both directions: the widget gets
  // its default maximum, and the property still reads 0 and not that maximum.
  SetOrd(*edit, "MaxLength", 0);
  EXPECT_EQ(Ord(*edit, "MaxLength"), 0);
  // 40000 characters exceed QLineEdit's default maximum of 32767, so the text is cut there. This
  // also shows that the earlier limit of 3 is gone.
  SetStr(*edit, "Text", std::string(40000, 'x'));
  EXPECT_EQ(qt->text().size(), 32767) << "0 is Qt's own limit";

  SetStr(*edit, "TextHint", "type here");
  EXPECT_EQ(qt->placeholderText(), "type here");
  SetOrd(*edit, "NumbersOnly", 1);
  // The next check dereferences the validator, so a missing one must end the test here.
  ASSERT_NE(qt->validator(), nullptr);
  // validate() takes the text and the position by non-const reference, hence the two variables.
  // The digits would pass alone; the letter makes the whole text Invalid, which a line edit
  // refuses to take.
  QString text = "12a";
  int pos = 0;
  EXPECT_EQ(qt->validator()->validate(text, pos), QValidator::Invalid);
  SetOrd(*edit, "NumbersOnly", 0);
  EXPECT_EQ(qt->validator(), nullptr);
}

TEST_F(ControlsTest, ListBoxItemsAreTheListWidgetsItems) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  // Fetched before any items are assigned, so that the later comparison shows the assignment fills
  // this object and does not replace it. Callers may therefore hold on to the pointer while the
  // control lives.
  TStrings* items = List(*box, "Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Count(), 0);

  TStringList source({"red", "green", "blue"});
  SetObjectProp(*box, FindPropInfo(*box, "Items"), &source);
  source.Put(0, "changed");  // the list box took a copy
  ASSERT_EQ(qt->count(), 3);
  EXPECT_EQ(qt->item(0)->text(), "red");
  EXPECT_EQ(qt->item(2)->text(), "blue");
  EXPECT_EQ(List(*box, "Items"), items) << "the same object for the widget's life";
  EXPECT_EQ(items->ToVector(), (std::vector<std::string>{"red", "green", "blue"}));
  // Three items have the indexes 0 to 2, so 3 is the first one out of range. The same call
  // succeeds further down, once the widget has a fourth item.
  EXPECT_THROW(items->Get(3), Exception);

  // The item goes straight into the Qt widget, past the TStrings object. Count() giving 4 shows
  // that the object is a view of the widget and keeps no list of its own that could fall behind.
  qt->addItem("added by the user");
  EXPECT_EQ(items->Count(), 4);
  EXPECT_EQ(items->Get(3), "added by the user");
}

TEST_F(ControlsTest, ListBoxItemIndexIsTheSelectedRow) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1);
  SetList(*box, "Items", {"a", "b", "c"});
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1) << "new items select nothing";
  SetOrd(*box, "ItemIndex", 1);
  EXPECT_EQ(qt->currentRow(), 1);
  EXPECT_TRUE(qt->item(1)->isSelected());
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  qt->setCurrentRow(2);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 2);
  // -1 is a valid value that means no selection. The check looks at the selected items because Qt
  // keeps the current row and the selection apart, and a row can be current without being
  // selected.
  SetOrd(*box, "ItemIndex", -1);
  EXPECT_TRUE(qt->selectedItems().isEmpty());
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1);
  // With three items the valid values run from -1 to 2, so 3 and -2 are the nearest values outside
  // on either side. EXPECT_THROW would not look at the message, so the exception is caught by hand
  // and a missing one is reported with ADD_FAILURE.
  for (int64_t bad : {3, -2}) {
    try {
      SetOrd(*box, "ItemIndex", bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "List index (" + std::to_string(bad) + ") out of bounds");
    }
  }
  SetList(*box, "Items", {"x"});
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1) << "new items clear the selection";
}

TEST_F(ControlsTest, ListBoxSelectionModes) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::SingleSelection);
  // Two switches share Qt's single selection mode. MultiSelect decides between one row and
  // several; ExtendedSelect, on by default, picks between ExtendedSelection and MultiSelection and
  // has an effect only while MultiSelect is on.
  SetOrd(*box, "MultiSelect", 1);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::ExtendedSelection);
  SetOrd(*box, "ExtendedSelect", 0);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(Ord(*box, "MultiSelect"), 1);
  SetOrd(*box, "MultiSelect", 0);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::SingleSelection);
  // The widget's mode is SingleSelection again and no longer tells which multiple mode was chosen,
  // so ExtendedSelect must be remembered by the control itself.
  EXPECT_EQ(Ord(*box, "ExtendedSelect"), 0);
}

TEST_F(ControlsTest, SortedListsOrderTheirItemsIgnoringCase) {
  for (const std::string cls : {"TListBox", "TComboBox"}) {
    TControl* control = Place(cls, "Sorted" + cls);
    SetList(*control, "Items", {"b", "a", "C", "A"});
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"b", "a", "C", "A"})) << cls;
    // Turning Sorted on reorders the items already present. "a" and "A" are equal when case is
    // ignored, and the input has "a" first; the expected "A", "a" therefore also fixes the order
    // of such ties, which a plain stable sort would leave the other way round.
    SetOrd(*control, "Sorted", 1);
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"A", "a", "b", "C"})) << cls;
    // Sorted stays in force for later assignments: "z", "y" is stored as "y", "z" without touching
    // the property again.
    SetList(*control, "Items", {"z", "y"});
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"y", "z"})) << cls;
  }
}

TEST_F(ControlsTest, ComboBoxTextItemsAndItemIndex) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  auto* qt = QtOf<QComboBox>(combo);
  EXPECT_TRUE(qt->isEditable());
  // An editable QComboBox gets a completer from Qt by default, so the control has to take it away
  // for AutoComplete to start switched off.
  EXPECT_EQ(qt->completer(), nullptr);
  EXPECT_EQ(Str(*combo, "Text"), "ComboBox1");
  SetList(*combo, "Items", {"one", "two"});
  EXPECT_EQ(Str(*combo, "Text"), "ComboBox1") << "new items leave the text";
  EXPECT_EQ(Ord(*combo, "ItemIndex"), -1);
  SetOrd(*combo, "ItemIndex", 1);
  EXPECT_EQ(Str(*combo, "Text"), "two");
  EXPECT_EQ(qt->currentText(), "two");
  // "tw" is only the beginning of "two". The index needs a text equal to a whole item, so it falls
  // back to -1.
  qt->lineEdit()->setText("tw");  // the user edits the text
  EXPECT_EQ(Ord(*combo, "ItemIndex"), -1);
  SetStr(*combo, "Text", "one");
  EXPECT_EQ(Ord(*combo, "ItemIndex"), 0) << "a text that is an item selects it";
  SetOrd(*combo, "ItemIndex", -1);
  EXPECT_EQ(Str(*combo, "Text"), "");
  // Two items allow -1, 0 and 1, so 2 is the first index past the end.
  EXPECT_THROW(SetOrd(*combo, "ItemIndex", 2), Exception);
  SetOrd(*combo, "DropDownCount", 3);
  EXPECT_EQ(qt->maxVisibleItems(), 3);
  SetOrd(*combo, "MaxLength", 4);
  EXPECT_EQ(qt->lineEdit()->maxLength(), 4);
  EXPECT_EQ(Str(*combo, "AutoCompleteText"), "cbactEndOfLineComplete,cbactSearchAscending");
  // One switch has two visible effects: the completer appears, and the text form of the option set
  // gains cbactEnabled while the other two options stay.
  SetOrd(*combo, "AutoComplete", 1);
  EXPECT_NE(qt->completer(), nullptr);
  EXPECT_EQ(Str(*combo, "AutoCompleteText"), "cbactEnabled,cbactEndOfLineComplete,cbactSearchAscending");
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
  // A line feed at the very end closes the last line and opens no new one, so "a\n" would read
  // back as one line. A last line that is empty therefore needs a line feed of its own: {"a", ""}
  // becomes "a\n\n", and {""} becomes "\n", which keeps it apart from the empty list and its empty
  // text.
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
    // The loop below indexes c.lines with the memo's count, so a wrong count must end the test
    // first. Reading line by line checks Get() as well as the ToVector() call above.
    ASSERT_EQ(lines->Count(), static_cast<int>(c.lines.size()));
    for (int i = 0; i < lines->Count(); ++i) EXPECT_EQ(lines->Get(i), c.lines[static_cast<size_t>(i)]) << i;
  }
  // Text that did not come through Lines follows the same rule: the closing line feed adds no
  // third, empty line.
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
  // Position 6 is just after "first ". From there "line" covers 6 to 9, the line break 10 and
  // "second" 11 to 16, so an end at 17 selects exactly "line", the break and "second".
  cursor.setPosition(6);
  cursor.setPosition(17, QTextCursor::KeepAnchor);
  qt->setTextCursor(cursor);
  // QTextCursor::selectedText() marks a line break with the paragraph separator U+2029, so the
  // control has to turn it into a line feed before handing the text out.
  EXPECT_EQ(memo->SelText(), "line\nsecond");
}

TEST_F(ControlsTest, MemoSwitches) {
  TControl* memo = Place("TMemo", "Memo1");
  auto* qt = QtOf<QPlainTextEdit>(memo);
  EXPECT_EQ(Ord(*memo, "WordWrap"), 1);
  SetOrd(*memo, "WordWrap", 0);
  EXPECT_EQ(qt->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Ord(*memo, "WantTabs"), 0);
  // The Qt flag has the opposite sense: wanting tabs means that Tab is typed into the text and
  // does not move the focus.
  SetOrd(*memo, "WantTabs", 1);
  EXPECT_FALSE(qt->tabChangesFocus());
  SetOrd(*memo, "ReadOnly", 1);
  EXPECT_TRUE(qt->isReadOnly());

  // The memo came up showing its name, so it is emptied first. From here the number of line feeds
  // in the text equals the number of Return presses that got through.
  qt->setPlainText("");
  qt->setFocus();
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "") << "read-only";
  SetOrd(*memo, "ReadOnly", 0);
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "\n");
  // The one line feed from the press before is still there. An unchanged "\n" means that this
  // press added nothing, although the memo can be edited again.
  SetOrd(*memo, "WantReturns", 0);
  KeyPress(qt, Qt::Key_Return);
  EXPECT_EQ(qt->toPlainText(), "\n") << "Return is left to the window";
}

TEST_F(ControlsTest, CheckStatesAreTheWidgetsState) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  auto* qt = QtOf<QCheckBox>(box);
  EXPECT_EQ(Str(*box, "State"), "cbUnchecked");
  SetOrd(*box, "Checked", 1);
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(Str(*box, "State"), "cbChecked");
  SetOrd(*box, "AllowGrayed", 1);
  EXPECT_TRUE(qt->isTristate());
  qt->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(Str(*box, "State"), "cbGrayed");
  EXPECT_EQ(Ord(*box, "Checked"), 0) << "grayed is not checked";
  // The box is still grayed here, so the write has to leave the third state as well as turn 2 into
  // true. Reading gives 1, not the number written.
  SetOrd(*box, "Checked", 2);  // any number but 0 checks
  EXPECT_EQ(Ord(*box, "Checked"), 1);
  EXPECT_EQ(Str(*box, "Alignment"), "taRightJustify");

  TControl* toggle = Place("TToggleBox", "ToggleBox1");
  auto* button = QtOf<QPushButton>(toggle);
  EXPECT_TRUE(button->isCheckable());
  SetOrd(*toggle, "Checked", 1);
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(Str(*toggle, "State"), "cbChecked");
}

TEST_F(ControlsTest, ScrollBarRangeAndPosition) {
  TControl* bar = Place("TScrollBar", "ScrollBar1");
  auto* qt = QtOf<QScrollBar>(bar);
  EXPECT_EQ(qt->orientation(), Qt::Horizontal);
  EXPECT_EQ(Str(*bar, "Kind"), "sbHorizontal");
  EXPECT_EQ(Ord(*bar, "Min"), 0);
  EXPECT_EQ(Ord(*bar, "Max"), 100);
  EXPECT_EQ(Ord(*bar, "SmallChange"), 1);
  // Qt's own default page step is 10, so the expected 1 shows that the control sets its own value.
  EXPECT_EQ(Ord(*bar, "LargeChange"), 1);
  SetOrd(*bar, "Position", 40);
  EXPECT_EQ(qt->value(), 40);
  SetOrd(*bar, "Position", 500);
  EXPECT_EQ(Ord(*bar, "Position"), 100) << "kept within the range";
  // The position stands at the old maximum of 100. Lowering the maximum must pull it down to 20 in
  // the same step, or it would be left outside the range.
  SetOrd(*bar, "Max", 20);
  EXPECT_EQ(Ord(*bar, "Position"), 20);
  SetOrd(*bar, "LargeChange", 5);
  EXPECT_EQ(qt->pageStep(), 5);
}

TEST_F(ControlsTest, LabelAndStaticTextShowTheirCaptionAsPlainText) {
  TControl* label = Place("TLabel", "Label1");
  TControl* text = Place("TStaticText", "StaticText1");
  for (TControl* control : {label, text}) {
    // QLabel's default format guesses whether a text is rich text and would show these tags as
    // bold type. The caption has to appear character for character, so both classes must force
    // plain text.
    SetStr(*control, "Caption", "<b>bold?</b>");
    auto* qt = QtOf<QLabel>(control);
    EXPECT_EQ(qt->textFormat(), Qt::PlainText);
    EXPECT_EQ(qt->text(), "<b>bold?</b>");
  }
  EXPECT_NE(QtOf<QLabel>(text)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Str(*label, "Layout"), "tlTop");
  SetOrd(*label, "WordWrap", 1);
  EXPECT_TRUE(QtOf<QLabel>(label)->wordWrap());
}

TEST_F(ControlsTest, GroupBoxCaptionAndClientArea) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  auto* qt = QtOf<QGroupBox>(group);
  EXPECT_EQ(qt->title(), "GroupBox1");
  // The frame's size depends on style and font, so it is measured as outer size minus client size.
  // This has to happen before the client size is written, because the checks below add it to the
  // new 200 x 100.
  const int frameWidth = Ord(*group, "Width") - Ord(*group, "ClientWidth");
  const int frameHeight = Ord(*group, "Height") - Ord(*group, "ClientHeight");
  EXPECT_GT(frameHeight, 0) << "the title takes room";
  SetOrd(*group, "ClientWidth", 200);
  SetOrd(*group, "ClientHeight", 100);
  EXPECT_EQ(Ord(*group, "Width"), 200 + frameWidth);
  EXPECT_EQ(Ord(*group, "Height"), 100 + frameHeight);
}

// Bounds at the ends of the int range: Qt works out left + width - 1, which
// must not overflow; sizes stop at Qt's largest widget size and the position is
// moved in as far as the size needs.
TEST_F(ControlsTest, BoundsAtTheEndsOfTheIntRange) {
  TControl* button = Place("TButton", "Button1");
  SetOrd(*button, "Width", INT32_MAX);
  SetOrd(*button, "Height", INT32_MAX);
  EXPECT_EQ(Ord(*button, "Width"), QWIDGETSIZE_MAX);
  EXPECT_EQ(Ord(*button, "Height"), QWIDGETSIZE_MAX);
  SetOrd(*button, "Left", INT32_MAX);
  SetOrd(*button, "Top", INT32_MAX);
  // QWIDGETSIZE_MAX is 16777215, so the furthest left edge is 2147483647 - 16777215 = 2130706432.
  // The size keeps its value and the position gives way.
  EXPECT_EQ(Ord(*button, "Left"), INT32_MAX - QWIDGETSIZE_MAX);
  EXPECT_EQ(Ord(*button, "Top"), INT32_MAX - QWIDGETSIZE_MAX);
  // A smaller width lets the control go further right: with 75 the limit becomes 2147483647 - 75 =
  // 2147483572. The limit must therefore be worked out from the current width at each write.
  SetOrd(*button, "Width", 75);
  SetOrd(*button, "Left", INT32_MAX);
  EXPECT_EQ(Ord(*button, "Left"), INT32_MAX - 75);
  SetOrd(*button, "Left", INT32_MIN);
  SetOrd(*button, "Top", INT32_MIN);
  // The lowest position is one above INT32_MIN because a width may be 0: left + 0 - 1 then gives
  // exactly INT32_MIN, while starting from INT32_MIN would overflow. The next step does set the
  // width to 0 at this position.
  EXPECT_EQ(Ord(*button, "Left"), INT32_MIN + 1);
  EXPECT_EQ(Ord(*button, "Top"), INT32_MIN + 1);
  SetOrd(*button, "Width", INT32_MIN);
  EXPECT_EQ(Ord(*button, "Width"), 0);
  SetOrd(*button, "Left", -10);
  SetOrd(*button, "Width", 40);
  // Top and Height were not written again, so they still hold the values from the steps above.
  // Changing Left and Width must not disturb the other axis.
  EXPECT_EQ(button->Widget()->geometry(), QRect(-10, INT32_MIN + 1, 40, QWIDGETSIZE_MAX));
}

// A client size at either end of the int range: adding the frame must not
// overflow; the outer size is clamped to what the window system allows.
TEST_F(ControlsTest, ClientSizeAtTheEndsOfTheIntRange) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  // The outer width is client width plus frame, and INT32_MAX plus any frame does not fit in an
  // int. The sum has to be made in a wider type or limited beforehand. At the other end a negative
  // sum becomes 0.
  SetOrd(*group, "ClientWidth", INT32_MAX);
  SetOrd(*group, "ClientHeight", INT32_MAX);
  EXPECT_EQ(Ord(*group, "Width"), QWIDGETSIZE_MAX);
  EXPECT_EQ(Ord(*group, "Height"), QWIDGETSIZE_MAX);
  SetOrd(*group, "ClientWidth", INT32_MIN);
  SetOrd(*group, "ClientHeight", INT32_MIN);
  EXPECT_EQ(Ord(*group, "Width"), 0);
  EXPECT_EQ(Ord(*group, "Height"), 0);
}

TEST_F(ControlsTest, ColorsShowInThePalette) {
  struct Case {
    int64_t color;
    QColor shown;  // invalid: the application palette's colour of the role
  };
  // Colour numbers hold red in the lowest byte and blue in the third, the reverse of the usual
  // RRGGBB: 0x123456 is red 0x56, green 0x34, blue 0x12. clDefault comes last on purpose of order:
  // the same control has a colour by then, so the palette must be put back and not merely left
  // alone.
  const std::vector<Case> cases{
      {0x0000FF, QColor(255, 0, 0)},       {0x00FF00, QColor(0, 255, 0)},  {0xFF0000, QColor(0, 0, 255)},
      {0x123456, QColor(0x56, 0x34, 0x12)}, {clDefault, QColor()},
  };
  struct Widget {
    std::string cls;
    QPalette::ColorRole role;
  };
  // The palette role that carries the colour differs by class: a button is painted with Button, an
  // edit field with Base, and the check box and the group box have just their background, Window.
  for (const Widget& w : std::vector<Widget>{{"TButton", QPalette::Button}, {"TEdit", QPalette::Base},
                                             {"TCheckBox", QPalette::Window}, {"TGroupBox", QPalette::Window}}) {
    TControl* control = Place(w.cls, "Colored" + w.cls);
    for (const Case& c : cases) {
      SetOrd(*control, "Color", c.color);
      EXPECT_EQ(Ord(*control, "Color"), c.color) << w.cls;
      // The palette is asked for with the widget because Qt can hold a separate application
      // palette for each widget class.
      const QColor expected = c.shown.isValid() ? c.shown : QApplication::palette(control->Widget()).color(w.role);
      EXPECT_EQ(control->Widget()->palette().color(w.role), expected) << w.cls << " " << c.color;
      // Qt does not fill a child widget's Window background by itself, so an own colour shows only
      // with autoFillBackground. The default colour must switch it off again, so that the parent
      // shows through.
      if (w.role == QPalette::Window) {
        EXPECT_EQ(control->Widget()->autoFillBackground(), c.shown.isValid()) << w.cls << " " << c.color;
      }
    }
  }
}

TEST_F(ControlsTest, SystemColorsComeFromTheApplicationPalette) {
  TControl* edit = Place("TEdit", "Edit1");
  EXPECT_EQ(Ord(*edit, "Color"), clWindow) << "an edit field's default";
  EXPECT_EQ(Ord(*Place("TButton", "Button1"), "Color"), 536870912) << "clDefault";
  const QPalette app = QApplication::palette();
  // The cast makes 0x8000000D the negative number -2147483635, its signed 32-bit form. Without it
  // the 64-bit table entry would be 2147483661, which is a different number.
  const std::vector<std::pair<int64_t, QPalette::ColorRole>> cases{
      {clBtnFace, QPalette::Button}, {clWindow, QPalette::Base}, {clWindowText, QPalette::Text},
      {static_cast<int32_t>(0x8000000D), QPalette::Highlight}};
  for (const auto& [color, role] : cases) {
    SetOrd(*edit, "Color", color);
    EXPECT_EQ(Ord(*edit, "Color"), color);
    // The colour is looked up under the role of the system colour but shown under the edit field's
    // own role, Base. clBtnFace, for example, takes the Button colour and paints the field with
    // it.
    EXPECT_EQ(edit->Widget()->palette().color(QPalette::Base), app.color(role)) << color;
  }
}

TEST_F(ControlsTest, TransparentLabelsShowNoBackground) {
  TControl* label = Place("TLabel", "Label1");
  SetOrd(*label, "Color", 0x0000FF);
  EXPECT_FALSE(label->Widget()->autoFillBackground()) << "Transparent by default";
  // The colour was written while the label was transparent and is not written again. It must have
  // been kept, so that it shows as soon as the background is filled.
  SetOrd(*label, "Transparent", 0);
  EXPECT_TRUE(label->Widget()->autoFillBackground());
  EXPECT_EQ(label->Widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(ControlsTest, CursorNumbersMapToQtShapes) {
  // Several numbers share one shape, such as -11 and -17 for WaitCursor. The number cannot be
  // worked out from the widget's cursor, so the control has to store it beside the shape.
  const std::vector<std::pair<int64_t, Qt::CursorShape>> cases{
      {-1, Qt::BlankCursor},         {-2, Qt::ArrowCursor},      {-3, Qt::CrossCursor},
      {-4, Qt::IBeamCursor},         {-6, Qt::SizeBDiagCursor},  {-7, Qt::SizeVerCursor},
      {-8, Qt::SizeFDiagCursor},     {-9, Qt::SizeHorCursor},    {-10, Qt::UpArrowCursor},
      {-11, Qt::WaitCursor},         {-12, Qt::DragMoveCursor},  {-13, Qt::ForbiddenCursor},
      {-14, Qt::SplitHCursor},       {-15, Qt::SplitVCursor},    {-16, Qt::DragCopyCursor},
      {-17, Qt::WaitCursor},         {-18, Qt::ForbiddenCursor}, {-19, Qt::BusyCursor},
      {-20, Qt::WhatsThisCursor},    {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
      {-23, Qt::SizeFDiagCursor},    {-24, Qt::SizeVerCursor},   {-27, Qt::SizeHorCursor},
      {-28, Qt::SizeBDiagCursor}};
  TControl* button = Place("TButton", "Button1");
  EXPECT_EQ(Ord(*button, "Cursor"), 0);
  for (const auto& [number, shape] : cases) {
    SetOrd(*button, "Cursor", number);
    EXPECT_EQ(Ord(*button, "Cursor"), number);
    EXPECT_TRUE(button->Widget()->testAttribute(Qt::WA_SetCursor)) << number;
    EXPECT_EQ(button->Widget()->cursor().shape(), shape) << number;
  }
  // The button still has the shape of the last known number when this loop starts. 0 must
  // therefore remove the cursor, which clears WA_SetCursor, and not just skip setting one.
  for (int64_t unknown : {0, -5, -31, 7, -100}) {
    SetOrd(*button, "Cursor", unknown);
    EXPECT_EQ(Ord(*button, "Cursor"), unknown) << "the number is kept";
    EXPECT_FALSE(button->Widget()->testAttribute(Qt::WA_SetCursor)) << unknown << ": the default cursor";
  }
}

TEST_F(ControlsTest, HintIsTheToolTipOnlyWhileShowHintIsInEffect) {
  TControl* button = Place("TButton", "Button1");
  SetStr(*button, "Hint", "Press to go");
  EXPECT_EQ(Str(*button, "Hint"), "Press to go");
  EXPECT_EQ(Ord(*button, "ShowHint"), 0);
  EXPECT_EQ(Ord(*button, "ParentShowHint"), 1);
  EXPECT_TRUE(button->Widget()->toolTip().isEmpty());
  // The button was never told directly: the form's change has to reach children that follow it and
  // refresh their tool tips at once.
  SetOrd(*form_, "ShowHint", 1);  // followed through ParentShowHint
  EXPECT_EQ(Ord(*button, "ShowHint"), 1);
  EXPECT_EQ(button->Widget()->toolTip(), "Press to go");
  SetOrd(*button, "ShowHint", 0);
  EXPECT_EQ(Ord(*button, "ParentShowHint"), 0) << "an own ShowHint ends following";
  EXPECT_TRUE(button->Widget()->toolTip().isEmpty());
  // The opposite mix: the form is off and the button on. The tool tip appears because the button
  // no longer follows its parent.
  SetOrd(*form_, "ShowHint", 0);
  SetOrd(*button, "ShowHint", 1);
  EXPECT_EQ(button->Widget()->toolTip(), "Press to go");
}

TEST_F(ControlsTest, EnabledVisibleAndTabStop) {
  TControl* edit = Place("TEdit", "Edit1");
  SetOrd(*edit, "Enabled", 0);
  EXPECT_FALSE(edit->Widget()->isEnabled());
  EXPECT_EQ(Ord(*edit, "Enabled"), 0);
  SetOrd(*edit, "Visible", 0);
  EXPECT_FALSE(edit->Widget()->isVisible());
  EXPECT_EQ(Ord(*edit, "Visible"), 0);
  SetOrd(*edit, "Visible", 1);
  EXPECT_TRUE(edit->Widget()->isVisible());
  EXPECT_EQ(Ord(*edit, "TabStop"), 1);
  SetOrd(*edit, "TabStop", 0);
  EXPECT_FALSE(edit->Widget()->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(Ord(*Place("TGroupBox", "GroupBox1"), "TabStop"), 0);
}

TEST_F(ControlsTest, TabOrderIsThePlaceAmongTheParentsWindowedChildren) {
  TControl* a = Place("TButton", "A");
  Place("TLabel", "NoPlace");
  TControl* b = Place("TEdit", "B");
  TControl* c = Make("TButton", "C");
  EXPECT_EQ(Ord(*c, "TabOrder"), -1) << "no parent, no place";
  // Without a parent there is no order to take a place in, so the number is kept as a wish and
  // used when SetParent runs. C then goes in before A and B, giving C 0, A 1, B 2. The label
  // between A and B takes no number.
  SetOrd(*c, "TabOrder", 0);
  c->SetParent(form_.get());
  EXPECT_EQ(Ord(*c, "TabOrder"), 0) << "the place written while parentless";
  EXPECT_EQ(Ord(*a, "TabOrder"), 1);
  EXPECT_EQ(Ord(*b, "TabOrder"), 2);
  // Qt's focus chain is a cycle: the order of the cycle is what Tab follows.
  SetOrd(*b, "TabOrder", 0);
  EXPECT_EQ(Ord(*b, "TabOrder"), 0);
  EXPECT_EQ(Ord(*c, "TabOrder"), 1);
  EXPECT_EQ(Ord(*a, "TabOrder"), 2);
  // Moving B to the front gave B, C, A. Qt's own chain must be relinked to match, since it
  // otherwise follows the order in which the widgets were added; the last step closes the ring
  // from A back to B.
  EXPECT_EQ(NextTab(b->Widget()), c->Widget());
  EXPECT_EQ(NextTab(c->Widget()), a->Widget());
  EXPECT_EQ(NextTab(a->Widget()), b->Widget());
  // 99 is limited to the last place, which is 2 with three windowed children. Taking C out of B,
  // C, A and adding it at the end gives B, A, C.
  SetOrd(*c, "TabOrder", 99);
  EXPECT_EQ(Ord(*c, "TabOrder"), 2) << "beyond the last: the last";
  EXPECT_EQ(Ord(*a, "TabOrder"), 1);
  EXPECT_EQ(NextTab(b->Widget()), a->Widget());
  EXPECT_EQ(NextTab(a->Widget()), c->Widget());
  EXPECT_EQ(NextTab(c->Widget()), b->Widget());
}

TEST_F(ControlsTest, ControlsLeavingFromTheMiddleMoveTheLaterOnesUp) {
  std::vector<TControl*> edits;
  for (int i = 0; i < 5; ++i) edits.push_back(Place("TEdit", "E" + std::to_string(i)));
  TControl* label = Place("TLabel", "NoPlace");
  // Deleting a control directly is allowed although the form owns it: it has to leave both the
  // owner and the parent's list. E3, by contrast, stays alive and merely loses its parent.
  delete edits[1];                  // destroyed
  edits[3]->SetParent(nullptr);     // taken out
  EXPECT_EQ(Ord(*edits[0], "TabOrder"), 0);
  EXPECT_EQ(Ord(*edits[2], "TabOrder"), 1);
  EXPECT_EQ(Ord(*edits[4], "TabOrder"), 2);
  EXPECT_EQ(Ord(*edits[3], "TabOrder"), -1) << "no parent, no place";
  // Controls() lists the label too, although it has no tab place. The two numberings therefore
  // differ, and an index into one cannot be used for the other.
  EXPECT_EQ(form_->Controls(), (std::list<TControl*>{edits[0], edits[2], edits[4], label}));
  edits[3]->SetParent(form_.get());  // back at the end
  // E3 is now the fifth child but the fourth with a tab place, because the label in front of it is
  // not counted: E0, E2, E4, E3 are 0 to 3.
  EXPECT_EQ(Ord(*edits[3], "TabOrder"), 3);
  EXPECT_EQ(form_->Controls(), (std::list<TControl*>{edits[0], edits[2], edits[4], label, edits[3]}));
  SetOrd(*edits[3], "TabOrder", 0);
  EXPECT_EQ(Ord(*edits[0], "TabOrder"), 1);
  // The order is now E3, E0, E2, E4. The two checks cover the places where the chain was changed:
  // the new front, and the closing step from the last edit back to it.
  EXPECT_EQ(NextTab(edits[3]->Widget()), edits[0]->Widget());
  EXPECT_EQ(NextTab(edits[4]->Widget()), edits[3]->Widget());
}

// ---- every property of every class

TEST_F(ControlsTest, EveryPropertyOfEveryClassReads) {
  std::vector<std::string> classes = kWidgetClasses;
  classes.insert(classes.end(), kAncestorClasses.begin(), kAncestorClasses.end());
  for (const std::string& cls : classes) {
    // The controls have no parent, so a getter must also cope with that state. Distinct names are
    // needed because they live on the form together until the test ends.
    TControl* control = Make(cls, "Fresh" + cls);
    for (const TPropInfo* prop : control->ClassType().Props) {
      EXPECT_NO_THROW(GetPropValue(*control, prop->Name)) << cls << "." << prop->Name;
      // Event properties are exempt from the need for a getter; reading their value must still not
      // throw.
      if (prop->Kind != TTypeKind::tkMethod) {
        EXPECT_TRUE(prop->Read) << cls << "." << prop->Name;
      }
    }
  }
  for (const TPropInfo* prop : form_->ClassType().Props)
    EXPECT_NO_THROW(GetPropValue(*form_, prop->Name)) << "TForm1." << prop->Name;
}

TEST_F(ControlsTest, FreshButtonValues) {
  TControl* button = Make("TButton", "Button1");
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Caption", "Button1"}, {"Name", "Button1"}, {"Hint", ""},          {"Tag", "0"},
      {"Left", "0"},          {"Top", "0"},        {"Width", "75"},       {"Height", "25"},
      {"Visible", "1"},       {"Enabled", "1"},    {"ShowHint", "0"},     {"ParentShowHint", "1"},
      {"TabOrder", "-1"},     {"TabStop", "1"},    {"Cursor", "0"},       {"DragCursor", "-12"},
      {"Color", "536870912"}, {"Align", "alNone"}, {"Anchors", "akTop,akLeft"}, {"BidiMode", "bdLeftToRight"},
      {"DragKind", "dkDrag"}, {"DragMode", "dmManual"}, {"HelpType", "htContext"}, {"Action", "0"},
      {"PopupMenu", "0"},     {"OnClick", "TNotifyEvent"}, {"ModalResult", "0"}, {"AutoSize", "0"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(GetPropValue(*button, name), value) << name;
  // An object property reads as the address of its object, written in decimal. The expected text
  // is therefore built from the pointer at run time.
  EXPECT_EQ(GetPropValue(*button, "Font"),
            std::to_string(reinterpret_cast<uintptr_t>(GetObjectProp(*button, FindPropInfo(*button, "Font")))));
  EXPECT_NE(GetObjectProp(*button, FindPropInfo(*button, "Font")), nullptr);
  // Two properties of the same kind must each have an object of their own; a shared one would let
  // a write to Constraints change BorderSpacing.
  EXPECT_NE(GetObjectProp(*button, FindPropInfo(*button, "Constraints")),
            GetObjectProp(*button, FindPropInfo(*button, "BorderSpacing")));
  EXPECT_FALSE(button->Widget()->isVisible()) << "no parent, never shown";
}

TEST_F(ControlsTest, StoredValuesReadBackAndStayPerWidget) {
  TControl* a = Make("TButton", "A");
  TControl* b = Make("TButton", "B");
  SetOrd(*a, "HelpContext", 42);
  SetStr(*a, "HelpKeyword", "topic");
  // Cancel is a boolean, so 5 is stored as 1. HelpContext, an ordinary number, keeps its 42.
  SetOrd(*a, "Cancel", 5);
  EXPECT_EQ(Ord(*a, "HelpContext"), 42);
  EXPECT_EQ(Str(*a, "HelpKeyword"), "topic");
  EXPECT_EQ(Ord(*a, "Cancel"), 1) << "a boolean keeps 0 or 1";
  // The second button shows that the values belong to the object: storage shared by the class
  // would give 42 here.
  EXPECT_EQ(Ord(*b, "HelpContext"), 0);
  EXPECT_EQ(Str(*b, "HelpKeyword"), "");
}

TEST_F(ControlsTest, TextsThatAreNotUtf8ReadBackAsWritten) {
  // None of the three escaped bytes is valid UTF-8 in this place. Passing through QString would
  // replace them with U+FFFD, so the original bytes have to be kept beside what the widget shows.
  const std::string bytes = "caf\xE9 \xFF\xFE";
  TControl* button = Place("TButton", "Button1");
  SetStr(*button, "Caption", bytes);
  EXPECT_EQ(Str(*button, "Caption"), bytes);
  TControl* edit = Place("TEdit", "Edit1");
  SetStr(*edit, "Text", bytes);
  EXPECT_EQ(Str(*edit, "Text"), bytes);
  // The kept bytes count only while the widget still shows the text made from them. Once the
  // widget's text changes by another route, they must give way to it.
  QtOf<QLineEdit>(edit)->setText("typed");
  EXPECT_EQ(Str(*edit, "Text"), "typed") << "what the user typed wins";
  TControl* box = Place("TListBox", "ListBox1");
  SetList(*box, "Items", {bytes, "plain"});
  EXPECT_EQ(List(*box, "Items")->ToVector(), (std::vector<std::string>{bytes, "plain"}));
  TControl* memo = Place("TMemo", "Memo1");
  SetList(*memo, "Lines", {bytes, "second"});
  EXPECT_EQ(List(*memo, "Lines")->ToVector(), (std::vector<std::string>{bytes, "second"}));
  // Read all at once and one by one, with an empty line between.
  SetList(*memo, "Lines", {"first", "", bytes, "last"});
  TStrings* lines = List(*memo, "Lines");
  EXPECT_EQ(lines->ToVector(), (std::vector<std::string>{"first", "", bytes, "last"}));
  // The empty line in front checks that kept bytes are matched to the right line: index 2 must be
  // the odd one and index 3 the plain one after it.
  EXPECT_EQ(lines->Get(2), bytes);
  EXPECT_EQ(lines->Get(3), "last");
}

// ---- the text takes the name

TEST_F(ControlsTest, FreshWidgetShowsItsName) {
  struct Case {
    std::string cls;
    // Reads the text straight from the Qt widget, while the property below is read through the
    // control. Both are compared, so a text held by just one of the two is noticed.
    std::function<QString(QWidget*)> shown;
    std::string property;  // the text property; "Lines" for the memo; "" for none
  };
  const auto button = [](QWidget* w) { return qobject_cast<QAbstractButton*>(w)->text(); };
  const auto label = [](QWidget* w) { return qobject_cast<QLabel*>(w)->text(); };
  const std::vector<Case> cases{
      {"TButton", button, "Caption"},
      {"TCheckBox", button, "Caption"},
      {"TToggleBox", button, "Caption"},
      {"TRadioButton", button, "Caption"},
      {"TGroupBox", [](QWidget* w) { return qobject_cast<QGroupBox*>(w)->title(); }, "Caption"},
      {"TLabel", label, "Caption"},
      {"TStaticText", label, "Caption"},
      {"TEdit", [](QWidget* w) { return qobject_cast<QLineEdit*>(w)->text(); }, "Text"},
      {"TComboBox", [](QWidget* w) { return qobject_cast<QComboBox*>(w)->currentText(); }, "Text"},
      {"TMemo", [](QWidget* w) { return qobject_cast<QPlainTextEdit*>(w)->toPlainText(); }, "Lines"},
  };
  for (const Case& c : cases) {
    TControl* control = Make(c.cls, "X");
    EXPECT_EQ(c.shown(control->Widget()), "X") << c.cls;
    if (c.property == "Lines")
      EXPECT_EQ(List(*control, "Lines")->ToVector(), std::vector<std::string>{"X"});
    else
      EXPECT_EQ(Str(*control, c.property), "X") << c.cls;
    // The text follows a new name only while it equals the old one. Here "X" is both, so it
    // becomes "Renamed"; after "Own" has been written, the name "Again" leaves it alone.
    control->SetName("Renamed");
    EXPECT_EQ(c.shown(control->Widget()), "Renamed") << c.cls << ": the text still equalled the name";
    // Names are compared without regard to case when looking for duplicates, so this renaming must
    // not be mistaken for no change or for a clash with the control itself.
    control->SetName("renamed");
    EXPECT_EQ(c.shown(control->Widget()), "renamed") << c.cls << ": a change of case follows too";
    if (c.property == "Lines")
      SetList(*control, "Lines", {"Own"});
    else
      SetStr(*control, c.property, "Own");
    control->SetName("Again");
    EXPECT_EQ(c.shown(control->Widget()), "Own") << c.cls << ": an own text stays";
    // The next round names its control "X" again, and "Again" too. The form refuses a name already
    // in use, so this control has to go first.
    delete control;
  }
}

TEST_F(ControlsTest, ScrollBarAndListBoxShowNoName) {
  TControl* bar = Make("TScrollBar", "ScrollBar1");
  EXPECT_EQ(bar->GetText(), "");
  TControl* box = Make("TListBox", "ListBox1");
  EXPECT_EQ(QtOf<QListWidget>(box)->count(), 0);
  EXPECT_EQ(List(*box, "Items")->Count(), 0);
  // Neither class has a text property under the usual names, which is why naming the list box may
  // not add an item or a text anywhere.
  EXPECT_EQ(GetPropInfo(*box, "Text"), nullptr);
  EXPECT_EQ(GetPropInfo(*box, "Caption"), nullptr);
  box->SetName("Other");
  EXPECT_EQ(box->Name(), "Other");
}

TEST_F(ControlsTest, RefusedNameLeavesTextAlone) {
  TControl* button = Make("TButton", "Button1");
  Make("TEdit", "Edit2");
  // The two refusals have different causes: "edit2" equals the name of Edit2 apart from case, and
  // "9lives" starts with a digit. The second goes through the Name property, which must apply the
  // same rules.
  EXPECT_THROW(button->SetName("edit2"), EComponentError);
  EXPECT_THROW(SetStr(*button, "Name", "9lives"), EComponentError);
  // The caption equals the old name and would normally follow. The name has to be checked before
  // the text is touched, or a refused name would still show up on the button.
  EXPECT_EQ(Str(*button, "Caption"), "Button1");
  EXPECT_EQ(Str(*button, "Name"), "Button1");
}

// ---- parent and lifetime

TEST_F(ControlsTest, ParentlessControlIsNeverShown) {
  TControl* button = Make("TButton", "Button1");
  SetOrd(*button, "Left", 30);
  SetOrd(*button, "Visible", 1);
  // A Qt widget without a parent would open as a window of its own when shown. Visible is
  // therefore kept as a wish that reads 1, and the widget is shown when it gets a parent.
  EXPECT_FALSE(button->Widget()->isVisible());
  EXPECT_EQ(Ord(*button, "Visible"), 1);
  button->SetParent(form_.get());
  EXPECT_TRUE(button->Widget()->isVisible());
  // QWidget::setParent moves a widget to (0, 0) and hides it, so position and visibility must be
  // restored after it. Left is the 30 written before, and 75 x 25 is the button's default size.
  EXPECT_EQ(button->Widget()->geometry(), QRect(30, 0, 75, 25)) << "bounds kept across parenting";
  button->SetParent(nullptr);
  EXPECT_FALSE(button->Widget()->isVisible());
  EXPECT_EQ(button->Widget()->parentWidget(), nullptr);

  TControl* hidden = Make("TEdit", "Edit1");
  SetOrd(*hidden, "Visible", 0);
  hidden->SetParent(form_.get());
  EXPECT_FALSE(hidden->Widget()->isVisible());
  EXPECT_EQ(Ord(*hidden, "Visible"), 0);
}

TEST_F(ControlsTest, NoControlIsItsOwnParent) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  EXPECT_THROW(group->SetParent(group), Exception);
  // The group already sits on the form, so this would close a ring of two. Refusing just the
  // direct case, a control as its own parent, would not be enough.
  EXPECT_THROW(form_->SetParent(group), Exception);
  EXPECT_EQ(group->Parent(), form_.get());
}

TEST_F(ControlsTest, DestroyingAParentLeavesChildrenOwnedElsewhereParentless) {
  // Owner and parent differ here: the second form owns the button, while a group box of the first
  // form shows it. Deleting the parent must not free what another form will free at the end of the
  // test.
  TForm other(nullptr, ClassInfoOf("TForm1"));
  auto* child = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(&other));
  TControl* group = Place("TGroupBox", "GroupBox1");
  child->SetParent(group);
  EXPECT_EQ(child->Widget()->parentWidget(), group->Widget());
  delete group;
  EXPECT_EQ(child->Parent(), nullptr);
  // Qt deletes child widgets together with their parent widget. The button's widget must be
  // detached before the group's goes, or the control would be left with a dangling pointer.
  ASSERT_NE(child->Widget(), nullptr) << "the child's widget survives";
  EXPECT_FALSE(child->Widget()->isVisible());
}

TEST_F(ControlsTest, ControlOfFindsTheControlOfAWidgetOrItsParts) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  EXPECT_EQ(TControl::ControlOf(combo->Widget()), combo);
  // A mouse or key event may arrive at an inner part such as the combo box's edit field, which is
  // a widget of its own and still has to lead back to the control.
  EXPECT_EQ(TControl::ControlOf(QtOf<QComboBox>(combo)->lineEdit()), combo);
  EXPECT_EQ(TControl::ControlOf(form_->Widget()), form_.get());
  QWidget stray;
  EXPECT_EQ(TControl::ControlOf(&stray), nullptr);
}

// ---- click events

TEST_F(ControlsTest, ButtonPressClicks) {
  TControl* button = Place("TButton", "Button1");
  QtOf<QPushButton>(button)->click();
  // The two lines take different ways into the widget, a call of click() and real mouse events,
  // and each must give one entry.
  MouseClick(button->Widget());
  EXPECT_EQ(clicks_, (Clicks{"Button1", "Button1"}));
}

TEST_F(ControlsTest, CheckBoxClicksOncePerChangeOfState) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  auto* qt = QtOf<QCheckBox>(box);
  MouseClick(qt);
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(clicks_, Clicks{"CheckBox1"}) << "one event for one mouse click";
  clicks_.clear();
  // A write from code raises the event too, but just when the state changes. The mouse click has
  // already checked the box, so writing 1 is silent and writing 0 is not.
  SetOrd(*box, "Checked", 1);
  EXPECT_TRUE(clicks_.empty()) << "the same value";
  SetOrd(*box, "Checked", 0);
  EXPECT_EQ(clicks_, Clicks{"CheckBox1"});
  SetOrd(*box, "Checked", 1);
  EXPECT_EQ(clicks_, (Clicks{"CheckBox1", "CheckBox1"}));
}

TEST_F(ControlsTest, TriStateCheckBoxClicksOncePerStep) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  SetOrd(*box, "AllowGrayed", 1);
  auto* qt = QtOf<QCheckBox>(box);
  std::vector<std::string> states;
  for (int i = 0; i < 3; ++i) {
    MouseClick(qt);
    states.push_back(Str(*box, "State"));
  }
  EXPECT_EQ(states, (std::vector<std::string>{"cbChecked", "cbGrayed", "cbUnchecked"}));
  EXPECT_EQ(clicks_.size(), 3u);
  clicks_.clear();
  qt->setCheckState(Qt::PartiallyChecked);  // grayed, as the user would step to it
  SetOrd(*box, "Checked", 0);
  // The first of the two clicks comes from setCheckState. Checked already reads 0 for a grayed
  // box, so the setter must compare the full state; comparing Checked alone would miss the second
  // change.
  EXPECT_EQ(clicks_.size(), 2u) << "grayed to unchecked is a change";
}

TEST_F(ControlsTest, ToggleBoxClicksOncePerChangeOfState) {
  TControl* toggle = Place("TToggleBox", "ToggleBox1");
  auto* qt = QtOf<QPushButton>(toggle);
  qt->click();
  EXPECT_TRUE(qt->isChecked());
  EXPECT_EQ(clicks_, Clicks{"ToggleBox1"});
  SetOrd(*toggle, "Checked", 1);
  EXPECT_EQ(clicks_.size(), 1u);
  SetOrd(*toggle, "Checked", 0);
  EXPECT_EQ(clicks_.size(), 2u);
}

TEST_F(ControlsTest, RadioButtonClicksWhenItBecomesChecked) {
  TControl* first = Place("TRadioButton", "Radio1");
  TControl* second = Place("TRadioButton", "Radio2");
  auto* qtFirst = QtOf<QRadioButton>(first);
  auto* qtSecond = QtOf<QRadioButton>(second);
  SetOrd(*first, "Checked", 1);
  EXPECT_EQ(clicks_, Clicks{"Radio1"});
  SetOrd(*first, "Checked", 1);
  EXPECT_EQ(clicks_, Clicks{"Radio1"}) << "already checked";
  MouseClick(qtSecond);
  EXPECT_TRUE(qtSecond->isChecked());
  EXPECT_FALSE(qtFirst->isChecked()) << "same parent, same group";
  EXPECT_EQ(clicks_, (Clicks{"Radio1", "Radio2"})) << "only the newly checked one";
  MouseClick(qtSecond);
  EXPECT_EQ(clicks_.size(), 2u) << "a click on the checked one changes nothing";
  // Qt refuses to uncheck the checked button of an exclusive group, so the control has to suspend
  // autoExclusive for the moment. The check after it makes sure the grouping is back on.
  SetOrd(*second, "Checked", 0);
  EXPECT_FALSE(qtSecond->isChecked()) << "code can uncheck";
  EXPECT_TRUE(qtSecond->autoExclusive());
  EXPECT_EQ(clicks_.size(), 2u) << "becoming unchecked raises none";
}

TEST_F(ControlsTest, CheckedRadioButtonJoiningAGroupLeavesOneChecked) {
  TControl* first = Place("TRadioButton", "Radio1");
  SetOrd(*first, "Checked", 1);
  TControl* second = Make("TRadioButton", "Radio2");
  // Both buttons can be checked for now because they do not share a parent. When they come
  // together the newcomer wins, and the one already there is unchecked.
  SetOrd(*second, "Checked", 1);
  second->SetParent(form_.get());
  EXPECT_EQ(Ord(*second, "Checked"), 1);
  EXPECT_EQ(Ord(*first, "Checked"), 0);
}

TEST_F(ControlsTest, ListBoxClicksForTheUsersSelection) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  SetList(*box, "Items", {"a", "b", "c"});
  SetOrd(*box, "ItemIndex", 0);
  SetOrd(*box, "Sorted", 1);
  EXPECT_TRUE(clicks_.empty()) << "changes by code raise none";

  // The items of a list widget are drawn on its viewport, which is also where mouse events arrive,
  // so the row's rectangle needs no conversion.
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(1)).center());
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  EXPECT_EQ(clicks_, Clicks{"ListBox1"}) << "one event for a click that selects";
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(1)).center());
  EXPECT_EQ(clicks_.size(), 2u) << "a click that leaves the selection as it was";
  qt->setFocus();
  KeyPress(qt, Qt::Key_Down);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 2);
  EXPECT_EQ(clicks_.size(), 3u) << "a selection made with the keyboard";

  // Two sources lead to a click: a change of the selection and the mouse click itself. This switch
  // turns off the first, so the Up key moves the row from 2 to 1 in silence and the count stays at
  // 3.
  SetOrd(*box, "ClickOnSelChange", 0);
  KeyPress(qt, Qt::Key_Up);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  EXPECT_EQ(clicks_.size(), 3u) << "selection changes raise none without ClickOnSelChange";
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(0)).center());
  EXPECT_EQ(clicks_.size(), 4u) << "but a mouse click still does";
}

TEST_F(ControlsTest, MouseClickOnTheOtherControlsClicksThemAlone) {
  struct Case {
    std::string cls;
    // A memo receives the mouse on its viewport, and an editable combo box mostly on its edit
    // field. Events sent to the outer widget would not test what happens to a real click there.
    std::function<QWidget*(TControl*)> target;  // where the mouse events arrive
  };
  const auto self = [](TControl* c) { return c->Widget(); };
  const std::vector<Case> cases{
      {"TEdit", self},
      {"TLabel", self},
      {"TStaticText", self},
      {"TGroupBox", self},
      {"TScrollBar", self},
      {"TWinControl", self},
      {"TMemo", [](TControl* c) { return qobject_cast<QPlainTextEdit*>(c->Widget())->viewport(); }},
      {"TComboBox", [](TControl* c) { return static_cast<QWidget*>(qobject_cast<QComboBox*>(c->Widget())->lineEdit()); }},
  };
  int left = 0;
  for (const Case& c : cases) {
    clicks_.clear();
    TControl* control = Place(c.cls, "Clicked" + c.cls);
    control->SetBounds(left, 0, 60, 40);
    // The controls are 60 wide and placed 62 apart, at 0, 62, 124 and so on, so none covers
    // another.
    left += 62;
    MouseClick(c.target(control));
    // Qt hands a mouse event that a widget does not accept on to its parent. The control has to
    // stop this from counting as a click on the form, which has a handler of its own.
    EXPECT_EQ(clicks_, Clicks{"Clicked" + c.cls}) << c.cls << ": one event, none for the form behind";
  }
}

TEST_F(ControlsTest, ClickOnTheFormOutsideAnyChildClicksTheForm) {
  TControl* label = Place("TLabel", "Label1");
  label->SetBounds(0, 0, 50, 20);
  MouseClick(form_->Widget(), QPoint(200, 200));
  EXPECT_EQ(clicks_, Clicks{"Form1"});
  // The event goes to the form directly, at a point inside the 50 x 20 label. The form must see
  // from the position that a child lies there; the list still holds the one earlier click.
  MouseClick(form_->Widget(), QPoint(10, 10));  // under the label: the label's press, passed on
  EXPECT_EQ(clicks_, Clicks{"Form1"});
}

TEST_F(ControlsTest, DisabledControlsAndMovedOffReleasesDoNotClick) {
  TControl* label = Place("TLabel", "Label1");
  label->SetBounds(0, 0, 50, 20);
  SetOrd(*label, "Enabled", 0);
  MouseClick(label->Widget());
  EXPECT_TRUE(clicks_.empty()) << "neither the label nor the form behind it";

  TControl* edit = Place("TEdit", "Edit1");
  edit->SetBounds(100, 0, 50, 20);
  QWidget* qt = edit->Widget();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), qt->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qt, &press);
  // While a button is held Qt sends the release to the widget that got the press, wherever the
  // pointer is. That is why the edit receives it at x = 500 although it is 50 wide, and why the
  // position must be checked before a click is raised.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 5), qt->mapToGlobal(QPointF(500, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qt, &release);
  EXPECT_TRUE(clicks_.empty()) << "released outside the control";
}

TEST_F(ControlsTest, ComboBoxClicksForAnItemChosenFromItsList) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  auto* qt = QtOf<QComboBox>(combo);
  SetList(*combo, "Items", {"one", "two"});
  qt->showPopup();
  qt->hidePopup();
  // Qt emits activated() both for a choice from the list and for Return in the edit field. The
  // list having just been closed tells them apart, and that mark is used up by one signal, so the
  // same signal again raises nothing.
  emit qt->activated(1);  // what Qt reports right after closing the list on a choice
  EXPECT_EQ(clicks_, Clicks{"ComboBox1"});
  emit qt->activated(1);  // Return in the edit field
  EXPECT_EQ(clicks_.size(), 1u);
  qt->lineEdit()->setText("one");
  KeyPress(qt->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(clicks_.size(), 1u);
  // By default an editable QComboBox can add the typed text as an item on Return. "one" is already
  // in the list, and the count must stay at two.
  EXPECT_EQ(qt->count(), 2) << "Return adds no item";
}

TEST_F(ControlsTest, ClickRaisedByCodeRunsInsideTheRunningEntry) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  std::vector<std::string> order;
  box->OnClick = [&](TControl*) {
    order.push_back("click");
    EXPECT_TRUE(Application->InEvent());
  };
  Application->HandleEvent([&] {
    order.push_back("reply");
    SetOrd(*box, "Checked", 1);
    order.push_back("end");
  });
  // "click" between "reply" and "end" shows that the handler ran within the property write. Had it
  // been queued, it would have come after "end".
  EXPECT_EQ(order, (std::vector<std::string>{"reply", "click", "end"}));

  // The exception passes from the handler through the property write and out of the entry, where
  // HandleEvent turns it into one error box. The box was checked above, so writing 0 is a change
  // and does raise the event.
  box->OnClick = [](TControl*) { throw EConvertError("\"x\" is an invalid integer"); };
  bool after = false;
  Application->HandleEvent([&] {
    SetOrd(*box, "Checked", 0);
    after = true;
  });
  EXPECT_FALSE(after) << "the error ends the running entry";
  ASSERT_EQ(errorBoxes_.size(), 1u);
  // The quoted message is 25 characters long. Comparing that much checks the beginning and leaves
  // open what the error box adds after it.
  EXPECT_EQ(errorBoxes_[0].substr(0, 25), "\"x\" is an invalid integer");
}

TEST_F(ControlsTest, ErrorInAUserClickShowsTheErrorBoxAndTheLoopGoesOn) {
  TControl* button = Place("TButton", "Button1");
  button->OnClick = [](TControl*) { throw Exception("Handler failed"); };
  // The click comes through a Qt signal, and an exception must not escape into Qt's code. It has
  // to be caught on the way and shown, after which InEvent() is false again and the next click
  // works.
  QtOf<QPushButton>(button)->click();
  EXPECT_EQ(errorBoxes_.size(), 1u);
  EXPECT_FALSE(Application->InEvent());
  button->OnClick = form_->OnClick;
  QtOf<QPushButton>(button)->click();
  EXPECT_EQ(clicks_, Clicks{"Button1"});
}

TEST_F(ControlsTest, UserClickDuringAnEntryWaitsForTheLoopAndDiesWithItsControl) {
  TControl* kept = Place("TButton", "Kept");
  TControl* gone = Place("TButton", "Gone");
  Application->HandleEvent([&] {
    // A user's click must not run in the middle of another entry, unlike one caused by a property
    // write. Both clicks are queued here; deleting the second button has to cancel its waiting
    // one, so the event loop delivers just "Kept".
    QtOf<QPushButton>(kept)->click();  // as if delivered by a nested event loop
    QtOf<QPushButton>(gone)->click();
    EXPECT_TRUE(clicks_.empty()) << "not inside the running entry";
    delete gone;
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, Clicks{"Kept"}) << "a destroyed widget no longer notifies";
}

TEST_F(ControlsTest, ControlWithoutHandlerIgnoresClicks) {
  // Make and not Place, because Place would install the form's handler. The form still has its
  // own, so the empty list also shows that a click without a handler is not passed on to the
  // parent.
  TControl* button = Make("TButton", "Button1");
  button->SetParent(form_.get());
  QtOf<QPushButton>(button)->click();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_TRUE(errorBoxes_.empty());
}

}  // namespace
