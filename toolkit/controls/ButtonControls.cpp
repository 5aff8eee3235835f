// TButton, TCheckBox, TToggleBox, TRadioButton.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/PaintedCaption.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/controls/StdCtrls.h"

namespace {

// Worked out once at start-up, so reads and writes pass a number instead of a name. The same key
// must go to ToQt and FromQt for one caption, as all the caption methods here do.
const int kCaptionKey = TControl::PropertyKey("Caption");
const int kAllowGrayedKey = TControl::PropertyKey("AllowGrayed");

// Paints as Qt does, a long caption cut to what can show (PaintedCaption.h).
template <class Button>
bool PaintLongCaption(Button& button, QPaintEvent& event, QStyle::ControlElement element, TCaptionPlace place) {
  // No value means that the caption needs no cutting; the false result then sends the caller to
  // Qt's own paintEvent, so exactly one of the two paints.
  const std::optional<QString> part = PaintedCaption(button.text(), button, event, place);
  if (!part) return false;
  QStylePainter painter(&button);
  QStyleOptionButton option;
  // The option is filled from the button first and only its text is replaced, which keeps the
  // pressed, checked, disabled and default looks. The button's own text is never shortened, so
  // GetText still returns all of it.
  button.InitStyleOption(&option);
  option.text = *part;
  painter.drawControl(element, option);
  return true;
}

// Serves both TButton and TToggleBox; the latter makes it checkable.
class TPushButtonWidget : public QPushButton {
 public:
  // Qt keeps initStyleOption protected. This public way in lets the free template PaintLongCaption
  // call it, and each widget class used with that template needs one.
  void InitStyleOption(QStyleOptionButton* option) const { initStyleOption(option); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PaintLongCaption(*this, *event, QStyle::CE_PushButton, TCaptionPlace::kCentred)) QPushButton::paintEvent(event);
  }
};

class TRadioButtonWidget : public QRadioButton {
 public:
  void InitStyleOption(QStyleOptionButton* option) const { initStyleOption(option); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PaintLongCaption(*this, *event, QStyle::CE_RadioButton, TCaptionPlace::kFromTheLeft))
      QRadioButton::paintEvent(event);
  }
};

// A tri-state box steps unchecked -> checked -> grayed -> unchecked.
class TCheckBoxWidget : public QCheckBox {
 public:
  void InitStyleOption(QStyleOptionButton* option) const { initStyleOption(option); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PaintLongCaption(*this, *event, QStyle::CE_CheckBox, TCaptionPlace::kFromTheLeft)) QCheckBox::paintEvent(event);
  }
  // Qt calls this for a click. Its own order for a tri-state box passes through the partial state
  // before the checked one, which is why the steps are spelt out here. A box that starts checked
  // is therefore grayed after one click and unchecked after two. A two-state box keeps Qt's
  // behaviour.
  void nextCheckState() override {
    if (!isTristate()) {
      QCheckBox::nextCheckState();
      return;
    }
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
      default: setCheckState(Qt::Unchecked); break;
    }
  }
};

}  // namespace

// The widget is handed to TControl, and button_ is only a typed view of widget_, not a second
// owner. The cast holds because the widget was created as a QPushButton in the same initialiser
// list.
TButton::TButton(TComponent* owner)
    : TControl(owner, ClassInfoOf("TButton"), new TPushButtonWidget), button_(static_cast<QPushButton*>(widget_.data())) {
  SetBounds(0, 0, 75, 25);
  // Link() is the connection's context object, so Qt drops the connection when that object is
  // destroyed and the lambda cannot run after it. The clicked signal comes from the user's press
  // and from Press() alike.
  QObject::connect(button_, &QPushButton::clicked, Link(), [this] { UserClick(); });
}

// clang-format off
TClassDecl TButton::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // A registered class must have IsControl, Create and the description texts checked by
  // DeclarationFaults, otherwise a debug build stops at start-up. Make<TButton>() only supplies
  // the factory: the constructor calls ClassInfoOf and so must not run until the catalogue is
  // complete.
  return {
      .Name = "TButton",
      .Parent = "TCustomButton",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "push button",
          .NameShown = "as its `Caption`",
          .Click = "`click Button1` when it is pressed",
          .Picture = {
              .Instructions = "create TButton {Caption=Normal,Left=10,Top=10,Width=90,Height=28}\n"
                              "create TButton {Caption=Default,Left=110,Top=10,Width=90,Height=28,Default=1}\n"
                              "create TButton {Caption=Disabled,Left=210,Top=10,Width=90,Height=28,Enabled=0}",
              .Shows = "Three push buttons: Normal; Default, framed as the default button; Disabled, its caption grayed out",
          },
      },
      .Create = Make<TButton>(),
      .Props = Join(c.Widget(), {
          c.AutoSize, c.Color, c.Enabled, c.ParentFont, c.ParentShowHint, c.TabOrder, c.TabStop, c.Caption, c.Action,
          c.Font, c.PopupMenu,
          Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).Does("pressed by Escape"),
          Bool("Default", &TButton::Default, &TButton::SetDefault).Does("pressed by Return"),
          Int("ModalResult", "TModalResult", Stored(0)).Does(kept::NoModalForms),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChangeBounds", "OnClick", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
          "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
          "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

std::string TButton::GetText() const { return FromQt(kCaptionKey, button_->text()); }

// TextChanged comes last, so whatever it does finds the new caption already in the widget.
void TButton::SetText(const std::string& text) {
  button_->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

// Marks count up over all buttons, so that the last one marked is known.
static uint64_t NextMark() {
  // The first mark is 1, which leaves 0 free to mean "not marked". If button A is marked, then B,
  // then A again, they hold 3 and 2, and A counts as the latest. Default and Cancel draw from the
  // same counter.
  static uint64_t marks = 0;
  return ++marks;
}

bool TButton::Default() const { return button_->isDefault(); }

// Two things are kept: Qt's flag, which Default() reads back, and the mark, which tells which
// button was chosen last. Writing true again takes a new, higher mark even when the button was the
// default already. No other button's mark is cleared here.
void TButton::SetDefault(bool isDefault) {
  button_->setDefault(isDefault);  // its look; the form presses it
  defaultMark_ = isDefault ? NextMark() : 0;
}

// Qt's push button has no matching flag for Cancel, so the mark alone is the state: any value but
// 0 reads as true.
bool TButton::Cancel() const { return cancelMark_ != 0; }
void TButton::SetCancel(bool isCancel) { cancelMark_ = isCancel ? NextMark() : 0; }

// click() emits clicked and so arrives in UserClick like a press by the user. Qt ignores the call
// on a disabled button.
void TButton::Press() { button_->click(); }

// The plain version just keeps the value, with 0 (false) until one is written. TToggleBox uses it,
// so the property reads back what was set while the button still has two states. TCheckBox has its
// own version on top of Qt's tri-state flag.
bool TCheckableControl::AllowGrayed() const { return StoredOrdinal(kAllowGrayedKey, 0) != 0; }
void TCheckableControl::SetAllowGrayed(bool allow) { StoreValue(kAllowGrayedKey, int64_t{allow}); }
// Two states are enough for a control that is either down or up; TCheckBox answers for itself
// because it has a third.
std::string TCheckableControl::State() const { return Checked() ? "cbChecked" : "cbUnchecked"; }

// clang-format off
const TCheckableControl::TRows& TCheckableControl::Rows() {
  using namespace prop;
  // One set of rows for the checkable classes. State has a reader and no writer, so it changes
  // only by way of Checked or a click.
  static const TRows rows{
      .Checked = Bool("Checked", &TCheckableControl::Checked, &TCheckableControl::SetChecked)
                     .Does("checks; a change notifies"),
      .AllowGrayed = Bool("AllowGrayed", &TCheckableControl::AllowGrayed, &TCheckableControl::SetAllowGrayed)
                         .Does("a click can make it grayed"),
      .State = Enum("State", "TCheckBoxState", &TCheckableControl::State),
  };
  return rows;
}
// clang-format on

std::string TCheckableControl::GetText() const {
  // The cast relies on every subclass passing a QAbstractButton to the constructor. The check box,
  // push button and radio button widgets all are; a new subclass must keep to this.
  return FromQt(kCaptionKey, static_cast<QAbstractButton*>(widget_.data())->text());
}

void TCheckableControl::SetText(const std::string& text) {
  static_cast<QAbstractButton*>(widget_.data())->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

TCheckBox::TCheckBox(TComponent* owner)
    : TCheckableControl(owner, ClassInfoOf("TCheckBox"), new TCheckBoxWidget),
      box_(static_cast<QCheckBox*>(widget_.data())) {
  AdjustSize();
  // Every change of the state, whether to checked, unchecked or grayed.
  QObject::connect(box_, &QCheckBox::stateChanged, Link(), [this] { UserClick(); });
}

// clang-format off
TClassDecl TCheckBox::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // The rows from k are mixed into the list one by one, because the checkable classes do not all
  // publish the same ones: the radio button takes only Checked.
  const TCheckableControl::TRows& k = TCheckableControl::Rows();
  return {
      .Name = "TCheckBox",
      .Parent = "TCustomCheckBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "check box",
          .NameShown = "as its `Caption`",
          .Click = "`click CheckBox1` on every change of `Checked`, by the user or by a `set`; one per change",
          .Picture = {
              // A tri-state box goes from checked to grayed when clicked.
              .Instructions = "create TCheckBox {Caption=Unchecked,Left=10,Top=10}\n"
                              "create TCheckBox {Caption=Checked,Left=110,Top=10,Checked=1}\n"
                              "create TCheckBox {Caption=Grayed,Left=210,Top=10,AllowGrayed=1,Checked=1}",
              .Clicks = "218,18",
              .Shows = "Three check boxes: Unchecked; Checked, with a tick; Grayed, with a filled square (AllowGrayed=1)",
          },
      },
      .Create = Make<TCheckBox>(),
      .Props = Join(c.Widget(), {
          k.AllowGrayed, c.AutoSize, k.Checked, c.Color, c.Enabled, c.ParentColor, c.ParentFont, c.ParentShowHint,
          c.TabOrder, c.TabStop, c.Caption, c.Action, c.Font, c.PopupMenu, k.State,
          Enum("Alignment", "TLeftRight", &TCheckBox::Alignment, &TCheckBox::SetAlignment)
              .Does("the caption's side of the box"),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnEditingDone", "OnEnter", "OnExit",
          "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove",
          "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

bool TCheckBox::Checked() const { return box_->checkState() == Qt::Checked; }

// The whole state is compared, not just Checked(). A grayed box already reads Checked as false,
// yet writing false still changes it to unchecked and notifies. Writing the state it already has
// returns early, without a notice.
void TCheckBox::SetChecked(bool checked) {
  const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
  if (box_->checkState() == state) return;
  box_->setCheckState(state);
  Click();
}

// This is the flag that nextCheckState looks at, so turning it on adds the grayed step to the
// clicks.
bool TCheckBox::AllowGrayed() const { return box_->isTristate(); }
void TCheckBox::SetAllowGrayed(bool allow) { box_->setTristate(allow); }

// Tells apart what Checked() cannot: a grayed box and an unchecked one both give false there, but
// cbGrayed and cbUnchecked here.
std::string TCheckBox::State() const {
  switch (box_->checkState()) {
    case Qt::Checked: return "cbChecked";
    case Qt::PartiallyChecked: return "cbGrayed";
    default: return "cbUnchecked";
  }
}

// Reads the setting back from the widget's layout direction, with no copy kept. Right to left puts
// the caption on the left, hence taLeftJustify.
std::string TCheckBox::Alignment() const {
  return box_->layoutDirection() == Qt::RightToLeft ? "taLeftJustify" : "taRightJustify";
}

// The caption left of the box is the box laid out from the right.
void TCheckBox::SetAlignment(const std::string& alignment) {
  // Ordinal 0 of TLeftRight lays the box out from the right, which Alignment() reads back as
  // taLeftJustify. The two methods must stay inverse to each other.
  box_->setLayoutDirection(EnumOrdinal("TLeftRight", alignment) == 0 ? Qt::RightToLeft : Qt::LeftToRight);
}

TToggleBox::TToggleBox(TComponent* owner)
    : TCheckableControl(owner, ClassInfoOf("TToggleBox"), new TPushButtonWidget),
      button_(static_cast<QPushButton*>(widget_.data())) {
  // Must come before any write of Checked: Qt ignores setChecked on a button that is not
  // checkable, and toggled would never be emitted.
  button_->setCheckable(true);
  SetBounds(0, 0, 75, 25);
  // toggled and not clicked, since the notice belongs to a change of the down state. Each change
  // emits it once, whoever caused it.
  QObject::connect(button_, &QPushButton::toggled, Link(), [this] { UserClick(); });
}

// clang-format off
TClassDecl TToggleBox::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // AllowGrayed is listed with another effect text, because on this control the value is only
  // stored.
  const TCheckableControl::TRows& k = TCheckableControl::Rows();
  return {
      .Name = "TToggleBox",
      .Parent = "TCustomCheckBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "toggle button, which stays down when pressed",
          .NameShown = "as its `Caption`",
          .Click = "`click ToggleBox1` on every change of `Checked`, by the user or by a `set`; one per change",
          .Picture = {
              .Instructions = "create TToggleBox {Caption=Up,Left=10,Top=10,Width=90,Height=28}\n"
                              "create TToggleBox {Caption=Down,Left=110,Top=10,Width=90,Height=28,Checked=1}",
              .Shows = "Two toggle boxes: Up, and Down, pressed in (Checked=1)",
          },
      },
      .Create = Make<TToggleBox>(),
      .Props = Join(c.Widget(), {
          k.AllowGrayed.Does(kept::TwoStates), c.AutoSize, k.Checked, c.Color, c.Enabled, c.ParentFont,
          c.ParentShowHint, c.TabOrder, c.TabStop, c.Caption, c.Font, c.PopupMenu, k.State,
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove",
          "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp",
      }),
  };
}
// clang-format on

bool TToggleBox::Checked() const { return button_->isChecked(); }

// The early return keeps a repeated write silent. Without it, Click() would report a change that
// did not take place.
void TToggleBox::SetChecked(bool checked) {
  if (button_->isChecked() == checked) return;
  button_->setChecked(checked);
  Click();
}

TRadioButton::TRadioButton(TComponent* owner)
    : TCheckableControl(owner, ClassInfoOf("TRadioButton"), new TRadioButtonWidget),
      radio_(static_cast<QRadioButton*>(widget_.data())) {
  AdjustSize();
  // Becoming checked only; the button that the user's choice switches off stays silent.
  QObject::connect(radio_, &QRadioButton::toggled, Link(), [this](bool on) {
    if (on) UserClick();
  });
}

// clang-format off
TClassDecl TRadioButton::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  // Of the shared rows only Checked is listed, with a text of its own, as becoming unchecked sends
  // no notice. AllowGrayed and State are not published for this class.
  const TCheckableControl::TRows& k = TCheckableControl::Rows();
  return {
      .Name = "TRadioButton",
      .Parent = "TCustomCheckBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "radio button; the radio buttons on the window exclude each other",
          .NameShown = "as its `Caption`",
          .Click = "`click RadioButton1` when it becomes checked, by the user or by a `set`; never when it becomes unchecked",
          .Picture = {
              .Instructions = "create TRadioButton {Caption=Chosen,Left=10,Top=10,Checked=1}\n"
                              "create TRadioButton {Caption=Not chosen,Left=110,Top=10}",
              .Shows = "Two radio buttons: Chosen, checked, and Not chosen",
          },
      },
      .Create = Make<TRadioButton>(),
      .Props = Join(c.Widget(), {
          c.AutoSize, k.Checked.Does("checks; becoming checked notifies"), c.Color, c.Enabled, c.ParentColor,
          c.ParentFont, c.ParentShowHint, c.TabOrder, c.TabStop, c.Caption, c.Font, c.PopupMenu,
          Enum("Alignment", "TLeftRight", &TRadioButton::Alignment, &TRadioButton::SetAlignment)
              .Does("the caption's side of the button"),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
          "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
          "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
      }),
  };
}
// clang-format on

bool TRadioButton::Checked() const { return radio_->isChecked(); }

// Switches this button and sends at most one notice. With A checked, writing true to B makes Qt
// switch A off, which A's connection ignores, and B then notifies once. Writing false to A clears
// it in silence and may leave the group with no button checked.
void TRadioButton::SetChecked(bool checked) {
  if (radio_->isChecked() == checked) return;
  {
    // Also called for the other buttons of a group (ParentChanged), outside a property write.
    TCodeChange change(*this);
    // The change object lives only in this block, so it covers the Qt calls below and the toggled
    // signals they emit, and has ended before Click() runs.
    if (checked) {
      radio_->setChecked(true);  // Qt switches the group's other button off
    } else {
      // Qt refuses to switch an auto-exclusive button off.
      radio_->setAutoExclusive(false);
      radio_->setChecked(false);
      // Restored at once, since this flag is what makes Qt switch off the other buttons under the
      // same parent on the next choice.
      radio_->setAutoExclusive(true);
    }
  }
  // Only becoming checked is reported, the same rule that the toggled connection follows for the
  // user's clicks.
  if (checked) Click();
}

// The newcomer wins: if A is checked in the group and a checked B joins, A is cleared. A button
// without a parent, or one that is unchecked, leaves the group alone.
void TRadioButton::ParentChanged() {
  // A checked button joining a group leaves it the only checked one.
  if (!parent_ || !Checked()) return;
  // The list holds controls of all kinds and this button too, so the cast and the comparison pick
  // out the other radio buttons. SetChecked(false) does nothing on one already off and sends no
  // click, so no click handler runs in the middle of the loop.
  for (TControl* sibling : parent_->Controls())
    if (auto* other = dynamic_cast<TRadioButton*>(sibling); other && other != this) other->SetChecked(false);
}

std::string TRadioButton::Alignment() const {
  return radio_->layoutDirection() == Qt::RightToLeft ? "taLeftJustify" : "taRightJustify";
}

// The same mapping as in TCheckBox: ordinal 0 lays the button out from the right, so that its
// caption stands on the left.
void TRadioButton::SetAlignment(const std::string& alignment) {
  radio_->setLayoutDirection(EnumOrdinal("TLeftRight", alignment) == 0 ? Qt::RightToLeft : Qt::LeftToRight);
}
