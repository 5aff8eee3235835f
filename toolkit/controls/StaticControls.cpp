// TLabel, TStaticText, TGroupBox, TScrollBar.
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <algorithm>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/EnumValues.h"
#include "toolkit/controls/LabelSize.h"
#include "toolkit/controls/PaintedCaption.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/controls/StdCtrls.h"

namespace {

// Implements a label, a static text, a group box and a scroll bar, each a TControl around a Qt
// widget made in its constructor. The Qt widget holds most of the state: setters change it and
// getters read it back, so there is no second copy to keep in step. Transparency is the exception,
// a value stored under a key. The private widget classes change how captions are painted and how
// long the scroll bar's thumb is. Each Declaration() ties the accessors to published property
// names and gives the factory that constructs the class by name.
const int kCaptionKey = TControl::PropertyKey("Caption");
const int kTransparentKey = TControl::PropertyKey("Transparent");

// ShowAccelChar: an & in the caption marks the next character as the
// mnemonic (underlined, the & not shown; && shows one &). QLabel does so only
// for a label with a buddy; the label's own, which takes no focus, makes
// Alt+letter do nothing, as for a label without FocusControl.
bool ShowsAccelChar(const QLabel& label) { return label.buddy() == &label; }

// Switches the mnemonic by making the label its own buddy or removing that buddy. An unchanged
// setting returns at once, which spares the text being set again.
void SetShowsAccelChar(QLabel& label, bool show) {
  if (show == ShowsAccelChar(label)) return;
  label.setBuddy(show ? &label : nullptr);
  if (show) return;
  // Without a buddy QLabel still hides the & until its text is set anew.
  const QString text = label.text();
  // QLabel ignores a setText with the text it already has, so the text is emptied first to make
  // the second call count.
  label.setText(QString());
  label.setText(text);
}

// The label of the label and the static text: plain text, aligned to the
// top left, without margin. A long caption is painted as QLabel paints it,
// cut to what can show (PaintedCaption.h); a wrapping one is left to QLabel.
class TLabelWidget : public QLabel {
 protected:
  // When PaintedCaption gives no part, QLabel paints everything. Otherwise the code below repeats
  // QLabel's own steps, frame, margin, indent and mnemonic, with the shorter text, and must keep
  // to the same geometry or a caption would shift when it becomes long enough to be cut.
  void paintEvent(QPaintEvent* event) override {
    const std::optional<QString> part =
        wordWrap() ? std::nullopt : PaintedCaption(text(), *this, *event, TCaptionPlace::kFromTheLeft);
    if (!part) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The direction is taken from the whole caption and not from the cut part, so cutting cannot
    // flip it.
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // For a right-to-left caption this turns a plain left alignment into a right one, so the
    // indent below is then taken from the right edge.
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    // Without an indent of its own, a framed label keeps half an x from its frame.
    const int indent = this->indent() < 0 && frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin()
                                                                : this->indent();
    // With an x 7 pixels wide and no margin, a framed label without an indent of its own gets 7 /
    // 2 - 0 = 3. The default top left alignment then moves both the left and the top edge by 3. A
    // frameless label keeps its negative indent and skips this block.
    if (indent > 0) {
      if (align & Qt::AlignLeft) area.setLeft(area.left() + indent);
      if (align & Qt::AlignRight) area.setRight(area.right() - indent);
      if (align & Qt::AlignTop) area.setTop(area.top() + indent);
      if (align & Qt::AlignBottom) area.setBottom(area.bottom() - indent);
    }
    QStyleOption option;
    option.initFrom(this);
    // Forcing the direction keeps the text layout from deciding it again from the part alone.
    int flags = static_cast<int>(align) |
                (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    // Without the mnemonic flag an & is drawn as an ordinary character, which is what a label
    // without a buddy should show.
    if (buddy() && part->contains(u'&')) {
      flags |= Qt::TextShowMnemonic;
      // In styles that do not underline shortcuts the & still disappears, but no line is drawn
      // under the letter.
      if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    }
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), *part, foregroundRole());
  }
};

class TGroupBoxWidget : public QGroupBox {
 protected:
  void paintEvent(QPaintEvent* event) override {
    const std::optional<QString> part = PaintedCaption(title(), *this, *event, TCaptionPlace::kFromTheLeft);
    if (!part) {
      QGroupBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Must follow initStyleOption, which fills in the full title. The rest of the option stays as
    // Qt set it, so the frame and the title's place still come from the style.
    option.text = *part;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
  }
};

// Qt has one page step for both the thumb's size and the step of a click
// beside the thumb; here LargeChange is the step (Qt's page step) and
// PageSize the part of the range the thumb stands for, which only its
// drawing and the hit test of the mouse see.
class TScrollBarWidget : public QScrollBar {
 public:
  TScrollBarWidget() : QScrollBar(Qt::Horizontal) {}
  // Qt's common style gives the thumb the share PageSize / (range + PageSize) of the groove: 25 on
  // a range of 0 to 100 makes 25 / 125, a fifth. With 0 the thumb shrinks to the style's smallest
  // length.
  int PageSize = 0;

 protected:
  // QScrollBar asks for this option both when it paints and when it finds the part under the
  // mouse, so the two agree on the thumb. The base call comes first, as it would otherwise
  // overwrite pageStep. The widget's real page step is untouched, so a click beside the thumb
  // still moves by LargeChange.
  void initStyleOption(QStyleOptionSlider* option) const override {
    QScrollBar::initStyleOption(option);
    option->pageStep = PageSize;
  }
};

}  // namespace

// ---- TLabel

TLabel::TLabel(TComponent* owner)
    : TControl(owner, ClassInfoOf("TLabel"), new TLabelWidget), label_(static_cast<QLabel*>(widget_.data())) {
  label_->setTextFormat(Qt::PlainText);  // a caption is shown as written, never as markup
  // QLabel centres its text vertically by default, while Layout is to start as tlTop.
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetShowsAccelChar(*label_, true);
  // Comes after the format, alignment and mnemonic are set, since the size hint depends on how the
  // text is read.
  AdjustSize();
  WatchMouseClicks(label_);
}

// clang-format off
TClassDecl TLabel::Declaration() {
  using namespace prop;
  // The shared rows are used by several classes. Does returns a changed copy, so the wording given
  // to Color here does not reach the others.
  const TControlRows& c = ControlRows();
  return {
      .Name = "TLabel",
      .Parent = "TCustomLabel",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "label, drawn on the window without a window of its own",
          .NameShown = "as its `Caption`",
          .Click = "`click Label1` on a mouse click on it",
          .Picture = {
              .Instructions = "create TLabel {Caption=A label on the window,Left=10,Top=10}",
              .Shows = "A label with the caption A label on the window",
          },
      },
      .Create = Make<TLabel>(),
      .Props = Join(c.Widget(), {
          c.AutoSize, c.Color.Does("the background colour while Transparent is 0"), c.Enabled, c.ParentColor,
          c.ParentFont, c.ParentShowHint, c.Caption, c.FocusControl, c.Font, c.PopupMenu,
          Bool("OptimalFill", Stored(false)).Does(kept::NoQtEquivalent),
          Bool("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Does("& marks the mnemonic"),
          Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Does("hides the background colour"),
          Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Does("wraps the caption"),
          Enum("Alignment", "TAlignment", &TLabel::Alignment, &TLabel::SetAlignment).Does("aligns the caption"),
          Enum("Layout", "TTextLayout", &TLabel::Layout, &TLabel::SetLayout)
              .Does("puts the caption at the top, middle or bottom"),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
          "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
      }),
  };
}
// clang-format on

std::string TLabel::GetText() const { return FromQt(kCaptionKey, label_->text()); }

void TLabel::SetText(const std::string& text) {
  // The widget has the new text before TextChanged runs, so whatever measures the caption there
  // sees the new one.
  label_->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

bool TLabel::WordWrap() const { return label_->wordWrap(); }

void TLabel::SetWordWrap(bool wrap) {
  label_->setWordWrap(wrap);
  TextChanged();
}

// Sizes the label in one of three ways: a wrapping label by height alone, a label
// PlainLabelSizeHint can measure by that hint, and the remaining ones by the general TControl way.
void TLabel::AdjustSize() {
  // A wrapping label keeps its width and takes the height its text needs there.
  if (label_->wordWrap() && Width() > 0) {
    // A label 80 wide stays 80 wide and only grows or shrinks in height. With a width of 0 there
    // is nothing to wrap within, so such a label takes the paths below.
    SetHeight(label_->heightForWidth(Width()));
    return;
  }
  // A caption that changes with every instruction resizes the label each
  // time: one layout of the text gives QLabel's size hint where QLabel itself
  // makes three.
  if (const std::optional<QSize> hint = PlainLabelSizeHint(*label_)) {
    // A hint that is present but invalid leaves the size as it is; it does not fall through to
    // TControl::AdjustSize, which is only for an absent hint.
    if (hint->isValid()) label_->resize(*hint);
    return;
  }
  TControl::AdjustSize();
}

bool TLabel::ShowAccelChar() const { return ShowsAccelChar(*label_); }

void TLabel::SetShowAccelChar(bool show) {
  SetShowsAccelChar(*label_, show);
  TextChanged();
}

// The 1 is the default: a label is transparent until the property is written. The row has
// accessors and therefore carries no stored default, so this is where it lives.
bool TLabel::Transparent() const { return StoredOrdinal(kTransparentKey, 1) != 0; }

void TLabel::SetTransparent(bool transparent) {
  // Stored before the colour is applied, so that Transparent() already gives the new answer during
  // ApplyColorNow.
  StoreValue(kTransparentKey, int64_t{transparent});
  ApplyColorNow();
}

std::string TLabel::Alignment() const { return AlignmentName(label_->alignment()); }

void TLabel::SetAlignment(const std::string& alignment) {
  // Qt keeps both directions in one value. The mask carries the vertical half over: a top left
  // label set to the right becomes top right, and without it Layout would be lost.
  label_->setAlignment(HorizontalAlignment(alignment) | (label_->alignment() & Qt::AlignVertical_Mask));
}

void TLabel::SetLayout(const std::string& layout) {
  // Indexed by the ordinal of the layout name, so the order must follow the names of TTextLayout:
  // top, centre, bottom.
  static constexpr Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  // EnumOrdinal raises for an unknown name before the table is read. The horizontal half is kept,
  // the counterpart of SetAlignment.
  label_->setAlignment(kVertical[EnumOrdinal("TTextLayout", layout)] |
                       (label_->alignment() & Qt::AlignHorizontal_Mask));
}

std::string TLabel::Layout() const {
  // The vertical bits are tested one by one, and whatever is neither bottom nor centre reads as
  // tlTop.
  const Qt::Alignment v = label_->alignment() & Qt::AlignVertical_Mask;
  if (v & Qt::AlignBottom) return "tlBottom";
  if (v & Qt::AlignVCenter) return "tlCenter";
  return "tlTop";
}

// ---- TStaticText

TStaticText::TStaticText(TComponent* owner)
    : TControl(owner, ClassInfoOf("TStaticText"), new TLabelWidget), label_(static_cast<QLabel*>(widget_.data())) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // a window of its own
  SetShowsAccelChar(*label_, true);
  // Starts with fixed bounds, where TLabel fits itself to its caption in the constructor.
  SetBounds(0, 0, 65, 17);
  WatchMouseClicks(label_);
}

// clang-format off
TClassDecl TStaticText::Declaration() {
  using namespace prop;
  // The stored default of BorderStyle names the sunken frame that the constructor gives the
  // widget; the two have to be changed together.
  const TControlRows& c = ControlRows();
  return {
      .Name = "TStaticText",
      .Parent = "TCustomStaticText",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "static text in a window of its own",
          .NameShown = "as its `Caption`",
          .Click = "`click StaticText1` on a mouse click on it",
          .Picture = {
              .Instructions = "create TStaticText {Caption=Static text,Left=10,Top=10,Width=100}",
              .Shows = "A static text with the caption Static text",
          },
      },
      .Create = Make<TStaticText>(),
      .Props = Join(c.Widget(), {
          c.AutoSize, c.Color.Does("the background colour while Transparent is 0"), c.ParentColor, c.ParentFont,
          c.TabOrder, c.TabStop, c.Caption, c.FocusControl, c.Font,
          Bool("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar)
              .Does("& marks the mnemonic"),
          Bool("Transparent", &TStaticText::Transparent, &TStaticText::SetTransparent).Does("hides the background colour"),
          Enum("Alignment", "TAlignment", &TStaticText::Alignment, &TStaticText::SetAlignment)
              .Does("aligns the caption"),
          Enum("BorderStyle", "TStaticBorderStyle", Stored("sbsSunken")),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
          "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
      }),
  };
}
// clang-format on

std::string TStaticText::GetText() const { return FromQt(kCaptionKey, label_->text()); }

void TStaticText::SetText(const std::string& text) {
  label_->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

bool TStaticText::ShowAccelChar() const { return ShowsAccelChar(*label_); }

// Setting the mnemonic may put the text in anew, so TextChanged is called only once the label is
// in its final state.
void TStaticText::SetShowAccelChar(bool show) {
  SetShowsAccelChar(*label_, show);
  TextChanged();
}

// Uses the same key and default as TLabel, each control holding its own value.
bool TStaticText::Transparent() const { return StoredOrdinal(kTransparentKey, 1) != 0; }

void TStaticText::SetTransparent(bool transparent) {
  StoreValue(kTransparentKey, int64_t{transparent});
  ApplyColorNow();
}

std::string TStaticText::Alignment() const { return AlignmentName(label_->alignment()); }

void TStaticText::SetAlignment(const std::string& alignment) {
  // Keeps the vertical bits, so the text stays at the top where the constructor put it.
  label_->setAlignment(HorizontalAlignment(alignment) | (label_->alignment() & Qt::AlignVertical_Mask));
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner)
    : TControl(owner, ClassInfoOf("TGroupBox"), new TGroupBoxWidget), group_(static_cast<QGroupBox*>(widget_.data())) {
  SetBounds(0, 0, 185, 105);
  WatchMouseClicks(group_);
}

// clang-format off
TClassDecl TGroupBox::Declaration() {
  using namespace prop;
  // AutoSize gets its effect replaced here, as a group box has no content to size to.
  const TControlRows& c = ControlRows();
  return {
      .Name = "TGroupBox",
      .Parent = "TCustomGroupBox",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "framed group with a caption",
          .NameShown = "as its `Caption`",
          .Click = "`click GroupBox1` on a mouse click on it",
          .Picture = {
              .Instructions = "create TGroupBox {Caption=Group,Left=10,Top=10,Width=180,Height=70}",
              .Shows = "An empty group box with the caption Group",
          },
      },
      .Create = Make<TGroupBox>(),
      .Props = Join(c.Widget(), {
          c.AutoSize.Does(kept::NoContentSize), c.ClientHeight, c.ClientWidth, c.Color, c.DockSite, c.Enabled,
          c.ParentColor, c.ParentFont, c.ParentShowHint, c.TabOrder, c.TabStop, c.Caption, c.ChildSizing, c.Font,
          c.PopupMenu,
      }),
      .Events = Join(WidgetEvents(), {
          "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnDockDrop", "OnDockOver", "OnEndDock",
          "OnEnter", "OnExit", "OnGetSiteInfo", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter",
          "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp",
          "OnResize", "OnStartDock", "OnUTF8KeyPress", "OnUnDock",
      }),
  };
}
// clang-format on

std::string TGroupBox::GetText() const { return FromQt(kCaptionKey, group_->title()); }
// The title does not affect the bounds: a box keeps its size however long the title is.
void TGroupBox::SetText(const std::string& text) { group_->setTitle(ToQt(kCaptionKey, text)); }

// ---- TScrollBar

TScrollBar::TScrollBar(TComponent* owner)
    : TControl(owner, ClassInfoOf("TScrollBar"), new TScrollBarWidget),
      bar_(static_cast<QScrollBar*>(widget_.data())) {
  // Replaces Qt's own defaults, a range ending at 99 and a page step of 10, so the properties read
  // Max 100 and LargeChange 1 on a new bar.
  bar_->setRange(0, 100);
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  // A QScrollBar takes no focus by itself; this policy accepts it from both Tab and a click.
  bar_->setFocusPolicy(Qt::StrongFocus);  // TabStop is on
  SetBounds(0, 0, 121, 17);
  WatchMouseClicks(bar_);
}

// clang-format off
TClassDecl TScrollBar::Declaration() {
  using namespace prop;
  // Kind is given a getter only, which makes its row read-only. Watched names Position, which must
  // match the name of a row below.
  const TControlRows& c = ControlRows();
  return {
      .Name = "TScrollBar",
      .Parent = "TCustomScrollBar",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "scroll bar",
          .NameShown = "nowhere (a scroll bar has no text)",
          .Click = "`click ScrollBar1` on a mouse click on the bar (it publishes no `OnClick`, and notifies all the same)",
          .Watched = "Position",
          .Picture = {
              .Instructions = "create TScrollBar {Left=10,Top=10,Width=200,Position=30}",
              .Shows = "A horizontal scroll bar with its thumb at Position=30 of 0 to 100",
          },
      },
      .Create = Make<TScrollBar>(),
      .Props = Join(c.Widget(), {
          c.Enabled, c.ParentShowHint, c.TabOrder, c.TabStop, c.PopupMenu,
          Int("LargeChange", "TScrollBarInc", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange)
              .Does("step of a click beside the thumb"),
          Int("Max", "LongInt", &TScrollBar::Max, &TScrollBar::SetMax).Does("end of the range"),
          Int("Min", "LongInt", &TScrollBar::Min, &TScrollBar::SetMin).Does("start of the range"),
          Int("PageSize", "LongInt", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Does("length of the thumb"),
          Int("Position", "LongInt", &TScrollBar::Position, &TScrollBar::SetPosition).Does("moves the thumb"),
          Int("SmallChange", "TScrollBarInc", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange)
              .Does("step of the arrow buttons and keys"),
          Enum("Kind", "TScrollBarKind", &TScrollBar::Kind),
      }),
      .Events = Join(WidgetEvents(), {
          "OnChange", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnScroll",
          "OnUTF8KeyPress",
      }),
  };
}
// clang-format on

int TScrollBar::Min() const { return bar_->minimum(); }
int TScrollBar::Max() const { return bar_->maximum(); }
int TScrollBar::Position() const { return bar_->value(); }
int TScrollBar::SmallChange() const { return bar_->singleStep(); }
int TScrollBar::LargeChange() const { return bar_->pageStep(); }
// Qt keeps the range in order by moving the other end: Min 150 on a range of 0 to 100 gives 150 to
// 150, and the position is pulled along to 150.
void TScrollBar::SetMin(int min) { bar_->setMinimum(min); }
// Likewise a Max below Min takes Min down with it, and a position beyond the new end is reduced to
// it.
void TScrollBar::SetMax(int max) { bar_->setMaximum(max); }
// Qt clamps the value to the current range: 130 on 0 to 100 becomes 100. To reach 130, Max has to
// be raised first.
void TScrollBar::SetPosition(int position) { bar_->setValue(position); }
void TScrollBar::SetSmallChange(int change) { bar_->setSingleStep(change); }
void TScrollBar::SetLargeChange(int change) { bar_->setPageStep(change); }
// The cast holds because the constructor makes the widget as a TScrollBarWidget; another widget
// class there would break it.
int TScrollBar::PageSize() const { return static_cast<const TScrollBarWidget*>(bar_)->PageSize; }

void TScrollBar::SetPageSize(int size) {
  // A negative size becomes 0, so the thumb's share of the range cannot turn negative.
  static_cast<TScrollBarWidget*>(bar_)->PageSize = std::max(0, size);
  // Qt does not know this field, so changing it triggers no repaint unless one is asked for.
  bar_->update();
}

std::string TScrollBar::Kind() const { return bar_->orientation() == Qt::Horizontal ? "sbHorizontal" : "sbVertical"; }
