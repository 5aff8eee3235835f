#pragma once
// Controls: components with a real Qt widget behind them, a parent control,
// bounds and a click event. Each catalogue class (TButton, TEdit, ...) is a
// TControl subclass with its own Qt widget; the ancestor control classes
// (TWinControl, TCustomEdit, ...) are plain widgets.
//
// A control without a parent is never shown (Qt would make a parentless
// widget a window of its own); its Visible flag is kept and applied once a
// parent is set.
//
// Property values that Qt has no place for are stored sparsely on the
// control (only what was written); their defaults come from the stored rows
// of the class's declaration (PropertyRows.h).
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "toolkit/controls/ControlParts.h"
#include "toolkit/controls/Graphics.h"
#include "toolkit/controls/PropertyRows.h"
#include "toolkit/runtime/Component.h"

class TControl;
class TControlLink;
using TNotifyEvent = std::function<void(TControl* sender)>;

class TControl : public TComponent {
 public:
  TControl(TComponent* owner, const TClassInfo& cls, QWidget* widget);
  ~TControl() override;
  const TClassInfo& ClassType() const override { return *class_; }

  QWidget* Widget() const { return widget_; }
  TControl* Parent() const { return parent_; }
  // Re-parents the Qt widget into the parent's widget and shows it when
  // Visible; nullptr takes it out of its parent and hides it. Raises when the
  // parent is the control itself or one of its children.
  void SetParent(TControl* parent);
  // The parent as a client names it: a control that holds controls (a group
  // box or a form; HoldsControls), or nullptr to take the control off its
  // parent. Raises ENotAContainer for any other component, and as SetParent
  // does for the control itself or one of its children. A group box then
  // holds the control: its bounds are within the box, and it moves and hides
  // with the box.
  void SetParentComponent(TComponent* parent);
  // Whether other controls can be placed inside this one.
  virtual bool HoldsControls() const { return false; }
  // The child controls, in the order they were given this parent.
  const std::list<TControl*>& Controls() const { return children_; }
  // The control whose widget is `widget` or contains it; nullptr when none.
  static TControl* ControlOf(const QWidget* widget);

  virtual bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Bounds: for a child in its parent's client coordinates, for a window its
  // client area on the screen.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  // Every bounds and client size setter ends here.
  virtual void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  // The control's text: its Caption or its Text, as the class has it; empty
  // and ignored for classes without one.
  virtual std::string GetText() const { return {}; }
  virtual void SetText(const std::string& text) {}

  std::string Hint() const;
  void SetHint(const std::string& hint);
  // ShowHint as in effect: the parent's while ParentShowHint is set. Writing
  // it clears ParentShowHint. The hint is the widget's tool tip only while
  // ShowHint is in effect.
  bool ShowHint() const;
  void SetShowHint(bool show);
  bool ParentShowHint() const;
  void SetParentShowHint(bool follow);

  TColor Color() const;
  void SetColor(TColor color);  // also clears ParentColor
  int Cursor() const;
  void SetCursor(int cursor);
  bool AutoSize() const;
  void SetAutoSize(bool autoSize);
  // Position in the parent's tab order; -1 (or the stored wish) while parentless.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const;
  void SetTabStop(bool stop);

  TControlParts& Parts() { return parts_; }
  // The font of the control's text (size, bold, italic, underline, name,
  // colour), acting on the widget.
  TFont& Font() { return parts_.Font; }

  // Stored values of properties without a place in Qt, by property key.
  // The key of a name (ASCII letter case folded); every name asked for is
  // remembered, and the catalogue refuses one that names no property.
  static int PropertyKey(std::string_view propertyName);
  static std::vector<std::string> PropertyKeyNames();
  const TValue* StoredValue(int key) const;
  void StoreValue(int key, TValue value);
  int64_t StoredOrdinal(int key, int64_t fallback) const;

  // The click event. The toolkit raises it per class (a button press, a
  // change of a check box's state, a list box selection made by the user, a
  // mouse click on the other controls); each raise is an event entry of its
  // own. Raised inside a running entry (a property write), it runs inline.
  TNotifyEvent OnClick;
  void Click();

  // Runs `entry` at once when no event entry is running; otherwise (a window
  // event delivered inside a running entry) once the loop is back, unless the
  // control is gone by then. `entry` is expected to run its own event entry.
  void RunOutsideEntries(std::function<void()> entry);

 protected:
  // A click made by the user (a widget signal or a mouse event): its own
  // event entry. Ignored while code changes the control's state (TCodeChange:
  // every property write, and setters called from elsewhere); setters that
  // notify on purpose raise Click themselves.
  void UserClick();

  // Reports a left-button press and release inside the control, made on
  // `widget` (the control's widget or a part of it that receives the mouse,
  // like a viewport), as a user click. A press that lands on a child control
  // belongs to that child alone.
  void WatchMouseClicks(QWidget* widget);
  // The context object of the widget's signal connections: it goes first when
  // the control is destroyed, so no signal reaches a half-destroyed control.
  QObject* Link() const;

  // Colour: the palette role that shows it and whether the control paints its
  // own background (labels that are Transparent do not).
  virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
  virtual bool FillsBackground() const { return true; }
  virtual TColor DefaultColor() const { return clDefault; }
  void ApplyColorNow();
  // Size to content (AutoSize). By default the widget's size hint.
  virtual void AdjustSize();
  virtual bool DefaultAutoSize() const { return false; }
  // Controls whose size comes from their text (labels, check boxes, buttons)
  // follow a text change while AutoSize is set.
  virtual bool SizeFollowsText() const { return false; }
  void TextChanged();
  // Windowed controls have a place in their parent's tab order; graphic ones do not.
  virtual bool HasTabOrder() const { return true; }
  // Called after the parent changed.
  virtual void ParentChanged() {}

  // Texts cross to Qt as UTF-8. Bytes that are not valid UTF-8 are shown with
  // replacement characters but read back as written, as long as the widget
  // still shows what they were turned into.
  QString ToQt(int key, const std::string& bytes);
  std::string FromQt(int key, const QString& shown) const;
  bool HasRawText(int key) const;

  // Text that takes the name: NamedText and SetNamedText are the control's text.
  std::string NamedText() const override { return GetText(); }
  void SetNamedText(const std::string& text) override { SetText(text); }

  const TClassInfo* class_;
  QPointer<QWidget> widget_;
  TControl* parent_ = nullptr;
  bool visible_ = true;

 private:
  friend class TControlLink;
  void AddChild(TControl* child);
  void RemoveChild(TControl* child);
  void ChainTabOrder();
  void UpdateToolTip();

  struct TRawText {
    int Key;
    std::string Bytes;
    QString Shown;
  };

  QWidget* const registeredWidget_;  // the key of this control in the widget map
  std::unique_ptr<TControlLink> link_;
  // A child leaves both lists in constant time through the places it keeps,
  // so that destroying any of thousands of controls costs the same; its
  // position in the tab order is then found by a walk.
  std::list<TControl*> children_;
  std::list<TControl*> tabList_;  // the windowed children in tab order
  std::list<TControl*>::iterator childPlace_{};  // in the parent's children_
  std::list<TControl*>::iterator tabPlace_{};    // in the parent's tabList_, while inTabList_
  bool inTabList_ = false;
  std::vector<std::pair<int, TValue>> stored_;
  std::vector<TRawText> rawTexts_;
  TControlParts parts_;
};

// The owner constructor of a class whose instances are plain widgets (the
// ancestor control classes, TWinControl, TCustomEdit, ...).
class TPlainControl : public TControl {
 public:
  TPlainControl(TComponent* owner, const TClassInfo& cls);

 protected:
  bool HasTabOrder() const override;
};

// The rows of TControl's published properties: every control class's
// declaration takes those it publishes from here.
struct TControlRows {
  TPropRow Name, Tag;  // every component's
  TPropRow Cursor, Height, HelpContext, Left, Top, Width, HelpKeyword, Hint, AnchorSideBottom, AnchorSideLeft,
      AnchorSideRight, AnchorSideTop, HelpType;
  TPropRow DragCursor, ParentBidiMode, ShowHint, Visible, Align, Anchors, BidiMode, BorderSpacing, Constraints,
      DragKind, DragMode;
  TPropRow AutoSize, Caption, Text, ClientHeight, ClientWidth, Color, Enabled, ParentShowHint, TabOrder, TabStop,
      Font, ChildSizing, PopupMenu, Action, FocusControl, ParentFont, ParentColor, DockSite;

  // Name and Tag: what TComponent and TLCLComponent publish.
  std::vector<TPropRow> Component() const;
  // The 15 of the ancestor control classes (TWinControl, TCustomEdit, ...).
  std::vector<TPropRow> AncestorControl() const;
  // The 26 properties besides the events that every widget class publishes.
  std::vector<TPropRow> Widget() const;
};
const TControlRows& ControlRows();
// The 4 events every widget class publishes.
std::vector<std::string_view> WidgetEvents();
