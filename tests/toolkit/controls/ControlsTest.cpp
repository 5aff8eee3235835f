// What every control shares, as real Qt widgets: bounds, colours, cursors,
// hints, tab order, every property of every class, the text taking the name,
// parent and lifetime, and the click event of a mouse click and of code.
// The classes' own widgets are tested beside them: ButtonControlsTest.cpp,
// EditControlsTest.cpp, ListControlsTest.cpp, StaticControlsTest.cpp.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QSpinBox>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// ---- the widget's state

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
    TControl* control = Make(c.cls, "");
    // The size hint depends on font and style, so it is read from the live widget instead of being
    // written as a number. Only the two cases with width 0 take this branch.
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
    // With AutoSize off, the one-letter caption must leave the width that the long caption gave. A
    // control that still sized itself would shrink well below 100.
    SetOrd(*control, "AutoSize", 0);
    SetStr(*control, "Caption", "x");
    EXPECT_GT(Ord(*control, "Width"), 100) << cls << " keeps its size without AutoSize";
  }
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
  // The size is set before the position because the limit of the position depends on it: at full
  // width, Left stops at INT32_MAX - QWIDGETSIZE_MAX, so that left plus width still fits in an
  // int.
  SetOrd(*button, "Left", INT32_MAX);
  SetOrd(*button, "Top", INT32_MAX);
  EXPECT_EQ(Ord(*button, "Left"), INT32_MAX - QWIDGETSIZE_MAX);
  EXPECT_EQ(Ord(*button, "Top"), INT32_MAX - QWIDGETSIZE_MAX);
  SetOrd(*button, "Width", 75);
  // The same write goes further now that the button is narrow: the limit moves from INT32_MAX -
  // QWIDGETSIZE_MAX to INT32_MAX - 75.
  SetOrd(*button, "Left", INT32_MAX);
  EXPECT_EQ(Ord(*button, "Left"), INT32_MAX - 75);
  SetOrd(*button, "Left", INT32_MIN);
  SetOrd(*button, "Top", INT32_MIN);
  // The lowest position is one above INT32_MIN, so writing the minimum does not read back
  // unchanged.
  EXPECT_EQ(Ord(*button, "Left"), INT32_MIN + 1);
  EXPECT_EQ(Ord(*button, "Top"), INT32_MIN + 1);
  SetOrd(*button, "Width", INT32_MIN);
  EXPECT_EQ(Ord(*button, "Width"), 0);
  SetOrd(*button, "Left", -10);
  SetOrd(*button, "Width", 40);
  // Top and Height were not written again, so they still hold the limits from above. This shows
  // that setting Left and Width leaves the other two bounds alone.
  EXPECT_EQ(button->Widget()->geometry(), QRect(-10, INT32_MIN + 1, 40, QWIDGETSIZE_MAX));
}

// A client size at either end of the int range: adding the frame must not
// overflow; the outer size is clamped to what the window system allows.
TEST_F(ControlsTest, ClientSizeAtTheEndsOfTheIntRange) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  SetOrd(*group, "ClientWidth", INT32_MAX);
  SetOrd(*group, "ClientHeight", INT32_MAX);
  EXPECT_EQ(Ord(*group, "Width"), QWIDGETSIZE_MAX);
  EXPECT_EQ(Ord(*group, "Height"), QWIDGETSIZE_MAX);
  SetOrd(*group, "ClientWidth", INT32_MIN);
  SetOrd(*group, "ClientHeight", INT32_MIN);
  // At the lower end the client size plus the frame is still far below zero, and the outer size
  // stops at 0 instead of going negative.
  EXPECT_EQ(Ord(*group, "Width"), 0);
  EXPECT_EQ(Ord(*group, "Height"), 0);
}

TEST_F(ControlsTest, ColorsShowInThePalette) {
  struct Case {
    int64_t color;
    QColor shown;  // invalid: the application palette's colour of the role
  };
  // Colours are written as 0x00BBGGRR, with red in the lowest byte: 0x123456 gives red 0x56, green
  // 0x34 and blue 0x12. clDefault comes last, so it also proves that a colour set earlier is taken
  // back.
  const std::vector<Case> cases{
      {0x0000FF, QColor(255, 0, 0)},       {0x00FF00, QColor(0, 255, 0)},  {0xFF0000, QColor(0, 0, 255)},
      {0x123456, QColor(0x56, 0x34, 0x12)}, {clDefault, QColor()},
  };
  struct Widget {
    std::string cls;
    QPalette::ColorRole role;
  };
  // The role is the one in which the class draws its background: a button uses Button, an edit
  // field Base, and the check box and group box the Window role.
  for (const Widget& w : std::vector<Widget>{{"TButton", QPalette::Button}, {"TEdit", QPalette::Base},
                                             {"TCheckBox", QPalette::Window}, {"TGroupBox", QPalette::Window}}) {
    TControl* control = Place(w.cls, "Colored" + w.cls);
    for (const Case& c : cases) {
      SetOrd(*control, "Color", c.color);
      EXPECT_EQ(Ord(*control, "Color"), c.color) << w.cls;
      // Qt can hold a separate palette for a widget class, so the default is looked up for this
      // widget and not in the general application palette.
      const QColor expected = c.shown.isValid() ? c.shown : QApplication::palette(control->Widget()).color(w.role);
      EXPECT_EQ(control->Widget()->palette().color(w.role), expected) << w.cls << " " << c.color;
      // A child widget does not paint its Window role by itself; Qt fills it only with
      // autoFillBackground set. The flag therefore has to go on with an own colour and off again
      // with clDefault.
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
  // The cast makes 0x8000000D a negative 32-bit number before it widens to int64_t. Without it the
  // unsigned literal would widen to a positive value.
  const std::vector<std::pair<int64_t, QPalette::ColorRole>> cases{
      {clBtnFace, QPalette::Button}, {clWindow, QPalette::Base}, {clWindowText, QPalette::Text},
      {static_cast<int32_t>(0x8000000D), QPalette::Highlight}};
  for (const auto& [color, role] : cases) {
    SetOrd(*edit, "Color", color);
    EXPECT_EQ(Ord(*edit, "Color"), color);
    // Whichever role the system colour names, the result lands in the edit's Base role, since that
    // is where an edit field shows its Color.
    EXPECT_EQ(edit->Widget()->palette().color(QPalette::Base), app.color(role)) << color;
  }
}

TEST_F(ControlsTest, CursorNumbersMapToQtShapes) {
  // Several numbers share one Qt shape, for example -11 and -17 both give the wait cursor. The
  // number therefore cannot be worked out from the widget's shape and has to be kept beside it.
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
    // The attribute tells a cursor set on this widget from one taken over from its parent, which
    // cursor() alone would not show.
    EXPECT_TRUE(button->Widget()->testAttribute(Qt::WA_SetCursor)) << number;
    EXPECT_EQ(button->Widget()->cursor().shape(), shape) << number;
  }
  // These run after the mapped numbers, so the first one, 0, also has to remove the shape left by
  // -28.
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
  // Only the form is written here. The button follows because its ParentShowHint is still 1, and
  // its tool tip has to be updated without any call on the button itself.
  SetOrd(*form_, "ShowHint", 1);  // followed through ParentShowHint
  EXPECT_EQ(Ord(*button, "ShowHint"), 1);
  EXPECT_EQ(button->Widget()->toolTip(), "Press to go");
  SetOrd(*button, "ShowHint", 0);
  EXPECT_EQ(Ord(*button, "ParentShowHint"), 0) << "an own ShowHint ends following";
  EXPECT_TRUE(button->Widget()->toolTip().isEmpty());
  // Turning the form's setting off first makes sure that the tool tip in the next step can come
  // only from the button's own ShowHint.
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
  // Qt reports a widget as visible only when its ancestors are shown too, so this also relies on
  // the form being on screen.
  EXPECT_TRUE(edit->Widget()->isVisible());
  EXPECT_EQ(Ord(*edit, "TabStop"), 1);
  SetOrd(*edit, "TabStop", 0);
  // Only the Tab bit of the focus policy is tested; whether a click may still give the focus is
  // left open.
  EXPECT_FALSE(edit->Widget()->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(Ord(*Place("TGroupBox", "GroupBox1"), "TabStop"), 0);
}

TEST_F(ControlsTest, TabOrderIsThePlaceAmongTheParentsWindowedChildren) {
  TControl* a = Place("TButton", "A");
  // A label is not a windowed control and takes no place, so A has 0 and B has 1 although the
  // label was placed between them.
  Place("TLabel", "NoPlace");
  TControl* b = Place("TEdit", "B");
  TControl* c = Make("TButton", "C");
  EXPECT_EQ(Ord(*c, "TabOrder"), -1) << "no parent, no place";
  // Without a parent there is no order to move in, so the 0 is remembered and applied by SetParent
  // below, which puts C before A and B instead of at the end.
  SetOrd(*c, "TabOrder", 0);
  c->SetParent(form_.get());
  EXPECT_EQ(Ord(*c, "TabOrder"), 0) << "the place written while parentless";
  EXPECT_EQ(Ord(*a, "TabOrder"), 1);
  EXPECT_EQ(Ord(*b, "TabOrder"), 2);
  // Qt's focus chain is a cycle: the order of the cycle is what Tab follows.
  SetOrd(*b, "TabOrder", 0);
  // B moves from the last place to the first, and the two it passes each go down by one: C from 0
  // to 1 and A from 1 to 2.
  EXPECT_EQ(Ord(*b, "TabOrder"), 0);
  EXPECT_EQ(Ord(*c, "TabOrder"), 1);
  EXPECT_EQ(Ord(*a, "TabOrder"), 2);
  EXPECT_EQ(NextTab(b->Widget()), c->Widget());
  EXPECT_EQ(NextTab(c->Widget()), a->Widget());
  EXPECT_EQ(NextTab(a->Widget()), b->Widget());
  // The order was B, C, A. With three windowed children the last place is 2, so 99 ends there and
  // A moves up to 1.
  SetOrd(*c, "TabOrder", 99);
  EXPECT_EQ(Ord(*c, "TabOrder"), 2) << "beyond the last: the last";
  EXPECT_EQ(Ord(*a, "TabOrder"), 1);
  EXPECT_EQ(NextTab(b->Widget()), a->Widget());
  EXPECT_EQ(NextTab(a->Widget()), c->Widget());
  EXPECT_EQ(NextTab(c->Widget()), b->Widget());
}

TEST_F(ControlsTest, ControlsLeavingFromTheMiddleMoveTheLaterOnesUp) {
  std::vector<TControl*> edits;
  // The edits get the places 0 to 4. Taking out E1 and E3 must leave E0, E2 and E4 at 0, 1 and 2
  // with no gaps.
  for (int i = 0; i < 5; ++i) edits.push_back(Place("TEdit", "E" + std::to_string(i)));
  TControl* label = Place("TLabel", "NoPlace");
  delete edits[1];                  // destroyed
  edits[3]->SetParent(nullptr);     // taken out
  EXPECT_EQ(Ord(*edits[0], "TabOrder"), 0);
  EXPECT_EQ(Ord(*edits[2], "TabOrder"), 1);
  EXPECT_EQ(Ord(*edits[4], "TabOrder"), 2);
  EXPECT_EQ(Ord(*edits[3], "TabOrder"), -1) << "no parent, no place";
  // Controls() also lists the label, which has no tab place, so an index in this list is not a
  // TabOrder.
  EXPECT_EQ(form_->Controls(), (std::list<TControl*>{edits[0], edits[2], edits[4], label}));
  edits[3]->SetParent(form_.get());  // back at the end
  EXPECT_EQ(Ord(*edits[3], "TabOrder"), 3);
  // The returning edit goes behind the label and is fifth in the list, yet its TabOrder is 3
  // because the label is not counted.
  EXPECT_EQ(form_->Controls(), (std::list<TControl*>{edits[0], edits[2], edits[4], label, edits[3]}));
  SetOrd(*edits[3], "TabOrder", 0);
  EXPECT_EQ(Ord(*edits[0], "TabOrder"), 1);
  EXPECT_EQ(NextTab(edits[3]->Widget()), edits[0]->Widget());
  // The chain closes on itself: after the last edit, Tab comes back to the one that was just moved
  // to the front.
  EXPECT_EQ(NextTab(edits[4]->Widget()), edits[3]->Widget());
}

// ---- every property of every class

TEST_F(ControlsTest, EveryPropertyOfEveryClassReads) {
  for (const std::string& cls : ConstructibleClasses()) {
    TControl* control = Make(cls, "Fresh" + cls);
    for (const TPropInfo* prop : control->ClassType().Props) {
      EXPECT_NO_THROW(GetPropValue(*control, prop->Name)) << cls << "." << prop->Name;
      // An event property may come without a Read function; GetPropValue must still answer for it
      // without throwing. Properties of the other kinds need one.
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
  // GetPropValue turns values into text: an enumeration reads as its member's name, a set as names
  // joined by commas, a boolean as 0 or 1, and an event as the name of its type. The Caption
  // equals the name because no text was set.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Caption", "Button1"}, {"Name", "Button1"}, {"Hint", ""},          {"Tag", "0"},
      {"Left", "0"},          {"Top", "0"},        {"Width", "75"},       {"Height", "25"},
      {"Visible", "1"},       {"Enabled", "1"},    {"ShowHint", "0"},     {"ParentShowHint", "1"},
      {"TabOrder", "-1"},     {"TabStop", "1"},    {"Cursor", "0"},       {"DragCursor", "-12"},
      {"Color", "536870912"}, {"Align", "alNone"}, {"Anchors", "akTop,akLeft"}, {"BidiMode", "bdLeftToRight"},
      {"DragKind", "dkDrag"}, {"DragMode", "dmManual"}, {"HelpType", "htContext"}, {"Action", "0"},
      {"PopupMenu", "0"},     {"OnClick", "TNotifyEvent"}, {"ModalResult", "0"}, {"AutoSize", "0"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(GetPropValue(*button, name), value) << name;
  // An object property reads as the object's address in decimal, so the expected text is built
  // from the pointer at run time.
  EXPECT_EQ(GetPropValue(*button, "Font"),
            std::to_string(reinterpret_cast<uintptr_t>(GetObjectProp(*button, FindPropInfo(*button, "Font")))));
  // The comparison above would also hold for a missing object, with 0 on both sides, so the
  // pointer itself is checked.
  EXPECT_NE(GetObjectProp(*button, FindPropInfo(*button, "Font")), nullptr);
  // Two object properties of one control must not hand out the same object.
  EXPECT_NE(GetObjectProp(*button, FindPropInfo(*button, "Constraints")),
            GetObjectProp(*button, FindPropInfo(*button, "BorderSpacing")));
  EXPECT_FALSE(button->Widget()->isVisible()) << "no parent, never shown";
}

TEST_F(ControlsTest, StoredValuesReadBackAndStayPerWidget) {
  TControl* a = Make("TButton", "A");
  TControl* b = Make("TButton", "B");
  SetOrd(*a, "HelpContext", 42);
  SetStr(*a, "HelpKeyword", "topic");
  SetOrd(*a, "Cancel", 5);
  EXPECT_EQ(Ord(*a, "HelpContext"), 42);
  EXPECT_EQ(Str(*a, "HelpKeyword"), "topic");
  EXPECT_EQ(Ord(*a, "Cancel"), 1) << "a boolean keeps 0 or 1";
  // A property's description belongs to the class and serves both buttons, so the values written
  // to A must be stored with A and leave B at its defaults.
  EXPECT_EQ(Ord(*b, "HelpContext"), 0);
  EXPECT_EQ(Str(*b, "HelpKeyword"), "");
}

TEST_F(ControlsTest, TextsThatAreNotUtf8ReadBackAsWritten) {
  // None of E9, FF and FE forms valid UTF-8 here. Converting to QString replaces such bytes, so
  // text taken back from the widget alone would have lost them; the original bytes have to be kept
  // as well.
  const std::string bytes = "caf\xE9 \xFF\xFE";
  TControl* button = Place("TButton", "Button1");
  SetStr(*button, "Caption", bytes);
  EXPECT_EQ(Str(*button, "Caption"), bytes);
  TControl* edit = Place("TEdit", "Edit1");
  SetStr(*edit, "Text", bytes);
  EXPECT_EQ(Str(*edit, "Text"), bytes);
  // Setting the text on the Qt widget goes round the property. The bytes kept from the last write
  // no longer belong to what is shown and must give way to it.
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
  EXPECT_EQ(lines->Get(2), bytes);
  EXPECT_EQ(lines->Get(3), "last");
}

// ---- the text takes the name

TEST_F(ControlsTest, FreshWidgetShowsItsName) {
  struct Case {
    std::string cls;
    std::function<QString(QWidget*)> shown;
    std::string property;  // the text property; "Lines" for the memo; "" for none
  };
  // Reads the text from the Qt widget itself, so a property that merely remembered the name
  // without showing it would fail. The four button classes all derive from QAbstractButton.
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
    // The rule under test: renaming carries the text along as long as the text equals the old
    // name. Once it has been set to something else, as with Own below, renaming leaves it alone.
    control->SetName("Renamed");
    EXPECT_EQ(c.shown(control->Widget()), "Renamed") << c.cls << ": the text still equalled the name";
    control->SetName("renamed");
    EXPECT_EQ(c.shown(control->Widget()), "renamed") << c.cls << ": a change of case follows too";
    if (c.property == "Lines")
      SetList(*control, "Lines", {"Own"});
    else
      SetStr(*control, c.property, "Own");
    control->SetName("Again");
    EXPECT_EQ(c.shown(control->Widget()), "Own") << c.cls << ": an own text stays";
    // The next case names its control X again, and a name may occur only once in an owner, so this
    // one has to go first.
    delete control;
  }
}

TEST_F(ControlsTest, ScrollBarAndListBoxShowNoName) {
  TControl* bar = Make("TScrollBar", "ScrollBar1");
  EXPECT_EQ(bar->GetText(), "");
  TControl* box = Make("TListBox", "ListBox1");
  EXPECT_EQ(QtOf<QListWidget>(box)->count(), 0);
  EXPECT_EQ(List(*box, "Items")->Count(), 0);
  // GetPropInfo answers nullptr for a property the class does not have, which shows that the list
  // box does not publish a text property at all, not just an empty one.
  EXPECT_EQ(GetPropInfo(*box, "Text"), nullptr);
  EXPECT_EQ(GetPropInfo(*box, "Caption"), nullptr);
  box->SetName("Other");
  EXPECT_EQ(box->Name(), "Other");
}

TEST_F(ControlsTest, RefusedNameLeavesTextAlone) {
  TControl* button = Make("TButton", "Button1");
  Make("TEdit", "Edit2");
  // Names are compared without regard to case, so edit2 clashes with Edit2. The other refused
  // name, 9lives, starts with a digit.
  EXPECT_THROW(button->SetName("edit2"), EComponentError);
  EXPECT_THROW(SetStr(*button, "Name", "9lives"), EComponentError);
  // The text equalled the name and would have followed it. It stays Button1, so the name is
  // checked before the text is touched.
  EXPECT_EQ(Str(*button, "Caption"), "Button1");
  EXPECT_EQ(Str(*button, "Name"), "Button1");
}

// ---- parent and lifetime

TEST_F(ControlsTest, ParentlessControlIsNeverShown) {
  TControl* button = Make("TButton", "Button1");
  SetOrd(*button, "Left", 30);
  // A Qt widget without a parent becomes a window of its own when shown. The property may
  // therefore only record the wish; the widget is shown once there is a parent.
  SetOrd(*button, "Visible", 1);
  EXPECT_FALSE(button->Widget()->isVisible());
  EXPECT_EQ(Ord(*button, "Visible"), 1);
  // QWidget::setParent hides a widget and moves it to 0,0 in its new parent. SetParent has to put
  // back both the position, here Left 30, and the visibility.
  button->SetParent(form_.get());
  EXPECT_TRUE(button->Widget()->isVisible());
  EXPECT_EQ(button->Widget()->geometry(), QRect(30, 0, 75, 25)) << "bounds kept across parenting";
  button->SetParent(nullptr);
  EXPECT_FALSE(button->Widget()->isVisible());
  EXPECT_EQ(button->Widget()->parentWidget(), nullptr);

  // The opposite case: a recorded Visible of 0 must survive parenting, which otherwise shows the
  // widget.
  TControl* hidden = Make("TEdit", "Edit1");
  SetOrd(*hidden, "Visible", 0);
  hidden->SetParent(form_.get());
  EXPECT_FALSE(hidden->Widget()->isVisible());
  EXPECT_EQ(Ord(*hidden, "Visible"), 0);
}

TEST_F(ControlsTest, NoControlIsItsOwnParent) {
  TControl* group = Place("TGroupBox", "GroupBox1");
  EXPECT_THROW(group->SetParent(group), Exception);
  // The group box already sits in the form, so placing the form in it would close a circle of
  // parents.
  EXPECT_THROW(form_->SetParent(group), Exception);
  EXPECT_EQ(group->Parent(), form_.get());
}

TEST_F(ControlsTest, DestroyingAParentLeavesChildrenOwnedElsewhereParentless) {
  // The button is owned by this second form but placed in a group box of the first. Owner and
  // parent are thus different, and destroying the parent must not destroy the button.
  TForm other(nullptr, ClassInfoOf("TForm1"));
  auto* child = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(&other));
  TControl* group = Place("TGroupBox", "GroupBox1");
  child->SetParent(group);
  EXPECT_EQ(child->Widget()->parentWidget(), group->Widget());
  // Qt deletes child widgets together with their parent widget. The group box has to let go of the
  // button's widget before its own is destroyed, or the button would be left without one.
  delete group;
  EXPECT_EQ(child->Parent(), nullptr);
  ASSERT_NE(child->Widget(), nullptr) << "the child's widget survives";
  EXPECT_FALSE(child->Widget()->isVisible());
}

TEST_F(ControlsTest, ControlOfFindsTheControlOfAWidgetOrItsParts) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  EXPECT_EQ(TControl::ControlOf(combo->Widget()), combo);
  // The line edit is a child widget inside the combo box and has no control of its own, so the
  // search has to go up through the parent widgets until it meets one that has.
  EXPECT_EQ(TControl::ControlOf(QtOf<QComboBox>(combo)->lineEdit()), combo);
  EXPECT_EQ(TControl::ControlOf(form_->Widget()), form_.get());
  QWidget stray;
  EXPECT_EQ(TControl::ControlOf(&stray), nullptr);
}

// ---- click events

TEST_F(ControlsTest, MouseClickOnTheOtherControlsClicksThemAlone) {
  struct Case {
    std::string cls;
    std::function<QWidget*(TControl*)> target;  // where the mouse events arrive
  };
  const auto self = [](TControl* c) { return c->Widget(); };
  // Qt delivers the mouse events of a plain text edit to its viewport and those of an editable
  // combo box to its line edit. These two cases aim at that inner widget, and the click must still
  // count for the whole control.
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
    // The controls are 60 wide and placed 62 apart, at 0, 62, 124 and so on, so that none covers
    // another.
    left += 62;
    MouseClick(c.target(control));
    EXPECT_EQ(clicks_, Clicks{"Clicked" + c.cls}) << c.cls << ": one event, none for the form behind";
  }
}

TEST_F(ControlsTest, ClickOnTheFormOutsideAnyChildClicksTheForm) {
  TControl* label = Place("TLabel", "Label1");
  label->SetBounds(0, 0, 50, 20);
  MouseClick(form_->Widget(), QPoint(200, 200));
  EXPECT_EQ(clicks_, Clicks{"Form1"});
  MouseClick(form_->Widget(), QPoint(10, 10));  // under the label: the label's press, passed on
  // The list was not cleared, so a single entry means that the second click added nothing. The
  // point 10,10 lies within the label's 50 by 20, and the form must not take the label's click for
  // its own.
  EXPECT_EQ(clicks_, Clicks{"Form1"});
}

TEST_F(ControlsTest, DisabledControlsAndMovedOffReleasesDoNotClick) {
  TControl* label = Place("TLabel", "Label1");
  label->SetBounds(0, 0, 50, 20);
  SetOrd(*label, "Enabled", 0);
  // A press that the label does not accept travels on to the form, so the form has to tell it from
  // a click on its own empty area.
  MouseClick(label->Widget());
  EXPECT_TRUE(clicks_.empty()) << "neither the label nor the form behind it";

  TControl* edit = Place("TEdit", "Edit1");
  edit->SetBounds(100, 0, 50, 20);
  QWidget* qt = edit->Widget();
  // The events are written out by hand because MouseClick releases where it pressed. The press at
  // 5,5 is inside the 50 wide edit field and the release at 500,5 is far outside it.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), qt->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qt, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 5), qt->mapToGlobal(QPointF(500, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(qt, &release);
  EXPECT_TRUE(clicks_.empty()) << "released outside the control";
}

TEST_F(ControlsTest, ClickRaisedByCodeRunsInsideTheRunningEntry) {
  TControl* box = Place("TCheckBox", "CheckBox1");
  std::vector<std::string> order;
  box->OnClick = [&](TControl*) {
    order.push_back("click");
    EXPECT_TRUE(Application->InEvent());
  };
  // Writing Checked calls OnClick before SetOrd returns, so the click stands between reply and
  // end. A click by the user would wait until the entry is over.
  Application->HandleEvent([&] {
    order.push_back("reply");
    SetOrd(*box, "Checked", 1);
    order.push_back("end");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"reply", "click", "end"}));

  // The exception passes from the click handler through SetOrd and out of the entry's function;
  // HandleEvent catches it there and shows one error box. The line after the write is never
  // reached.
  box->OnClick = [](TControl*) { throw EConvertError("\"x\" is an invalid integer"); };
  bool after = false;
  Application->HandleEvent([&] {
    SetOrd(*box, "Checked", 0);
    after = true;
  });
  EXPECT_FALSE(after) << "the error ends the running entry";
  ASSERT_EQ(errorBoxes_.size(), 1u);
  // Compares the 25 characters of the message only, so the box may show more text after it.
  EXPECT_EQ(errorBoxes_[0].substr(0, 25), "\"x\" is an invalid integer");
}

// A control whose setter says nothing of code changes: its widget's change
// signal is a user click wherever it comes from.
class TSpinProbe : public TControl {
 public:
  // The base class receives the spin box first, so Spin() is already usable in the body. Qt drops
  // the connection when the object returned by Link() is destroyed, and the lambda is then no
  // longer called with this.
  explicit TSpinProbe(TComponent* owner) : TControl(owner, Class(), new QSpinBox) {
    QObject::connect(Spin(), &QSpinBox::valueChanged, Link(), [this] { UserClick(); });
  }
  QSpinBox* Spin() const { return static_cast<QSpinBox*>(widget_.data()); }

  static const TClassInfo& Class() {
    // The class info stores the address of this description, not a copy, so it is static and set
    // up before the class that refers to it.
    static const TPropInfo value = [] {
      TPropInfo prop;
      prop.Name = "Value";
      prop.TypeName = "LongInt";
      prop.Kind = TTypeKind::tkInteger;
      prop.Read = [](TComponent& c) -> TValue { return int64_t{static_cast<TSpinProbe&>(c).Spin()->value()}; };
      // std::get throws if the value holds another type than int64_t, so writes have to come
      // through the ordinal setter, as SetOrd does.
      prop.Write = [](TComponent& c, const TValue& v) {
        static_cast<TSpinProbe&>(c).Spin()->setValue(static_cast<int>(std::get<int64_t>(v)));
      };
      return prop;
    }();
    static const TClassInfo cls = [] {
      TClassInfo info;
      info.ClassName = "TSpinProbe";
      // Names the class whose properties the probe builds on; only Value is added here.
      info.Parent = &ClassInfoOf("TWinControl");
      info.IsControl = true;
      info.AddProp(&value);
      return info;
    }();
    return cls;
  }
};

TEST_F(ControlsTest, APropertyWriteRaisesNoClickThroughTheWidgetsSignals) {
  auto* probe = new TSpinProbe(form_.get());
  probe->SetName("Probe1");
  probe->SetParent(form_.get());
  probe->OnClick = form_->OnClick;
  // setValue emits valueChanged while the write is still running, and the lambda calls UserClick.
  // The property write itself has to mark this time, since the probe's setter does nothing to
  // suppress the click.
  Application->HandleEvent([&] { SetOrd(*probe, "Value", 7); });
  QCoreApplication::processEvents();  // where a click raised inside the entry would run
  EXPECT_EQ(probe->Spin()->value(), 7);
  EXPECT_TRUE(clicks_.empty()) << "the write's own valueChanged";
  // Goes from 7 to 8, within the spin box's default range of 0 to 99, so the signal is really
  // sent. No property write is running, and the same connection now counts as a click.
  probe->Spin()->stepUp();  // as the user's arrow key does
  EXPECT_EQ(clicks_, Clicks{"Probe1"});
}

TEST_F(ControlsTest, ErrorInAUserClickShowsTheErrorBoxAndTheLoopGoesOn) {
  TControl* button = Place("TButton", "Button1");
  button->OnClick = [](TControl*) { throw Exception("Handler failed"); };
  // The exception must be caught before it gets back into Qt, which does not support exceptions
  // passing through its signal and event code.
  QtOf<QPushButton>(button)->click();
  EXPECT_EQ(errorBoxes_.size(), 1u);
  // The entry has to be closed on the error path as well. If it stayed open, later clicks would be
  // held back as if a handler were still running.
  EXPECT_FALSE(Application->InEvent());
  button->OnClick = form_->OnClick;
  QtOf<QPushButton>(button)->click();
  EXPECT_EQ(clicks_, Clicks{"Button1"});
}

TEST_F(ControlsTest, UserClickDuringAnEntryWaitsForTheLoopAndDiesWithItsControl) {
  TControl* kept = Place("TButton", "Kept");
  TControl* gone = Place("TButton", "Gone");
  Application->HandleEvent([&] {
    QtOf<QPushButton>(kept)->click();  // as if delivered by a nested event loop
    QtOf<QPushButton>(gone)->click();
    EXPECT_TRUE(clicks_.empty()) << "not inside the running entry";
    // Its click is already waiting at this point. Destroying the control must drop that click, or
    // the loop below would call the handler of a deleted object.
    delete gone;
  });
  // The waiting clicks are delivered here, after the entry has ended. The click of Kept arrives,
  // so clicks are put off and not thrown away.
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks_, Clicks{"Kept"}) << "a destroyed widget no longer notifies";
}

TEST_F(ControlsTest, ControlWithoutHandlerIgnoresClicks) {
  // Make leaves OnClick empty, while the controls from Place record their clicks in clicks_. The
  // click therefore has to end quietly, with no call and no error box.
  TControl* button = Make("TButton", "Button1");
  button->SetParent(form_.get());
  QtOf<QPushButton>(button)->click();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_TRUE(errorBoxes_.empty());
}

// ---- values at the ends of the range

// What a property reads after a value far outside what it can show: the
// server clamps or ignores it, and the widget stays usable. (A TCursor is 16
// bits wide and a TScrollBarInc 16 unsigned bits: a wider number is cut to them.)
TEST_F(ControlsTest, HostileValuesAreClampedOrKept) {
  struct Case {
    std::string cls, property;
    int64_t value, reads;
  };
  const int64_t kMax = 2147483647, kMin = -2147483647 - 1;
  // Worked examples of the cut to 16 bits: the low bits of 2147483647 are all ones, which reads as
  // 65535 for the unsigned SmallChange and as -1 for the signed Cursor. The low bits of the
  // smallest int are all zero, so that Cursor reads 0. Booleans turn anything but 0 into 1.
  const std::vector<Case> cases{
      {"TComboBox", "DropDownCount", kMax, kMax},  {"TComboBox", "DropDownCount", -5, 1},
      {"TComboBox", "DropDownCount", 0, 1},        {"TComboBox", "MaxLength", -1, 0},
      {"TListBox", "TopIndex", -5, 0},             {"TListBox", "TopIndex", kMax, 0},
      {"TListBox", "TopIndex", kMin, 0},           {"TEdit", "MaxLength", -1, 0},
      {"TMemo", "MaxLength", -1, 0},               {"TMemo", "MaxLength", kMin, 0},
      {"TScrollBar", "PageSize", -5, 0},           {"TScrollBar", "PageSize", kMax, kMax},
      {"TScrollBar", "SmallChange", kMax, 65535},   {"TScrollBar", "Position", kMax, 100},
      {"TScrollBar", "Position", kMin, 0},         {"TButton", "Cursor", kMax, -1},
      {"TButton", "Cursor", kMin, 0},           {"TButton", "Color", -1, -1},
      {"TButton", "Default", 5, 1},                {"TButton", "Cancel", -1, 1},
      {"TEdit", "TabOrder", -5, 0},                {"TEdit", "TabOrder", kMax, 0},
      {"TLabel", "ShowAccelChar", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + "." + c.property + "=" + std::to_string(c.value));
    // Several cases use the same class, so the position of the case in the list goes into the name
    // to keep the names different.
    TControl* control = Place(c.cls, "Hostile" + std::to_string(&c - cases.data()));
    // Gives TopIndex real rows to choose from; in an empty list any index would be out of range.
    if (c.cls == "TListBox") SetList(*control, "Items", {"a", "b", "c"});
    SetOrd(*control, c.property, c.value);
    EXPECT_EQ(Ord(*control, c.property), c.reads);
    QCoreApplication::processEvents();
    // Drawing into a pixmap runs the paint code with the extreme value in place, which reading the
    // property back would not do.
    control->Widget()->grab();  // still paints
  }
  // A drop-down list of every item, however many rows it may show.
  TControl* combo = Place("TComboBox", "Combo");
  SetList(*combo, "Items", {"a", "b", "c"});
  SetOrd(*combo, "DropDownCount", kMax);
  QtOf<QComboBox>(combo)->showPopup();
  QCoreApplication::processEvents();
  QtOf<QComboBox>(combo)->hidePopup();
}

// The font's settings read back as written and reach the widget: its Qt
// font, its text colour, and the size of a label that sizes itself to its
// caption. A control that sets none takes its group box's.
TEST_F(ControlsTest, FontSettingsActOnTheWidget) {
  TControl* label = Place("TLabel", "Label1");
  SetStr(*label, "Caption", "Some caption");
  const QSize before(label->Width(), label->Height());
  // This is the control's own font object and not a copy. Each setter below has to reach the
  // widget by itself, as the font is never assigned back.
  TFont& font = label->Font();
  EXPECT_EQ(font.Size(), 0);
  EXPECT_EQ(font.Name(), "default");
  EXPECT_EQ(font.Color(), clDefault);
  font.SetSize(30);
  font.SetBold(true);
  font.SetItalic(true);
  font.SetUnderline(true);
  font.SetName("DejaVu Serif");
  font.SetColor(0x0000FF);  // red, as 0x00BBGGRR
  EXPECT_EQ(font.Size(), 30);
  EXPECT_TRUE(font.Bold() && font.Italic() && font.Underline());
  EXPECT_EQ(font.Name(), "DejaVu Serif");
  EXPECT_EQ(font.Color(), 0x0000FF);
  const QFont shown = label->Widget()->font();
  EXPECT_EQ(shown.pointSize(), 30);
  EXPECT_TRUE(shown.bold() && shown.italic() && shown.underline());
  // value(0) yields an empty string for an empty list, so a font without families fails the
  // comparison instead of stopping the test.
  EXPECT_EQ(shown.families().value(0), "DejaVu Serif");
  EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_GT(label->Width(), before.width()) << "an auto-sized label grows with its font";
  EXPECT_GT(label->Height(), before.height());

  // Size 0 and clDefault are not settings of their own: they hand size and colour back to the
  // application's font and palette. The name, italic and underline are left as they were.
  font.SetSize(0);
  font.SetBold(false);
  font.SetColor(clDefault);
  EXPECT_EQ(label->Widget()->font().pointSize(), QApplication::font().pointSize());
  EXPECT_FALSE(label->Widget()->font().bold());
  EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));

  TControl* box = Place("TGroupBox", "GroupBox1");
  TControl* inside = Make("TEdit", "Edit1");
  inside->SetParentComponent(box);
  // The font is changed after the edit was placed in the box, so the change has to travel down to
  // children already there. The edit has set no size of its own that could win over it.
  box->Font().SetSize(25);
  EXPECT_EQ(inside->Widget()->font().pointSize(), 25) << "taken from the box";
}

// A group box holds the controls placed in it: their bounds are within the
// box, they move and hide with it and go back to the window when placed there.
// Nothing else can hold a control.
TEST_F(ControlsTest, AGroupBoxHoldsItsControls) {
  TControl* box = Place("TGroupBox", "GroupBox1");
  box->SetBounds(40, 30, 200, 150);
  TControl* button = Make("TButton", "Button1");
  button->SetBounds(10, 20, 75, 25);
  button->SetParentComponent(box);
  QCoreApplication::processEvents();
  EXPECT_EQ(button->Parent(), box);
  EXPECT_EQ(button->Left(), 10);
  // Bounds count from the parent's corner: 40 + 10 = 50 across and 30 + 20 = 50 down. Moving the
  // box to 100 below gives 110 without changing the button's Left.
  EXPECT_EQ(button->Widget()->mapTo(form_->Widget(), QPoint(0, 0)), QPoint(50, 50));
  box->SetLeft(100);
  EXPECT_EQ(button->Widget()->mapTo(form_->Widget(), QPoint(0, 0)), QPoint(110, 50)) << "moves with the box";
  EXPECT_TRUE(button->Widget()->isVisible());
  SetOrd(*box, "Visible", 0);
  EXPECT_FALSE(button->Widget()->isVisible()) << "hides with the box";
  // The property tells the button's own wish, which hiding the box does not change. That is why
  // the button comes back by itself when the box is shown again.
  EXPECT_EQ(Ord(*button, "Visible"), 1);
  SetOrd(*box, "Visible", 1);
  EXPECT_TRUE(button->Widget()->isVisible());
  MouseClick(button->Widget());
  // The box and the form do record clicks, so the empty list also shows that the button's click is
  // not passed on to what lies behind it.
  EXPECT_EQ(clicks_, Clicks{}) << "no click handler yet: only the button's own";

  button->SetParentComponent(form_.get());
  EXPECT_EQ(button->Parent(), form_.get());
  // Left and Top keep their numbers and now count from the form, so the button moves on the screen
  // instead of staying in place.
  EXPECT_EQ(button->Widget()->mapTo(form_->Widget(), QPoint(0, 0)), QPoint(10, 20));

  TControl* other = Place("TButton", "Button2");
  for (TControl* refusing : {Place("TEdit", "Edit1"), Place("TLabel", "Label1"), Place("TListBox", "ListBox1"), other}) {
    SCOPED_TRACE(refusing->Name());
    EXPECT_THROW(button->SetParentComponent(refusing), ENotAContainer);
    // The refusal has to come before the button leaves its old parent; otherwise a failed move
    // would leave it without one.
    EXPECT_EQ(button->Parent(), form_.get()) << "stays where it was";
  }
  EXPECT_THROW(box->SetParentComponent(box), Exception) << "not itself";
  TControl* inner = Place("TGroupBox", "GroupBox2");
  inner->SetParentComponent(box);
  // The inner box is already in the outer one, so this would make each the parent of the other.
  // The check has to look up the whole chain of parents, not just compare the two controls.
  EXPECT_THROW(box->SetParentComponent(inner), Exception) << "nor one of its children";
  EXPECT_EQ(inner->Parent(), box);
}

}  // namespace
