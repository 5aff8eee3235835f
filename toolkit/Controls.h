#pragma once
// Controls: components with a real Qt widget behind them, a parent control,
// bounds and a click event. Each catalogue class (TButton, TEdit, ...) is a
// TControl subclass with its own Qt widget; the ancestor control classes
// (TWinControl, TCustomEdit, ...) are plain widgets.
//
// A control without a parent is never shown (Qt would make a parentless
// widget a window of its own); its Visible flag is kept and applied once a
// parent is set.
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "toolkit/Component.h"

class TControl;
using TNotifyEvent = std::function<void(TControl* sender)>;

class TControl : public TComponent {
 public:
  TControl(TComponent* owner, const TClassInfo& cls, QWidget* widget);
  ~TControl() override;
  const TClassInfo& ClassType() const override { return *class_; }

  QWidget* Widget() const { return widget_; }
  TControl* Parent() const { return parent_; }
  // Re-parents the Qt widget into the parent's widget and shows it when Visible.
  void SetParent(TControl* parent);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The click event. The toolkit raises it per class (a button press, a
  // change of a check box's state, a list box selection made by the user, a
  // mouse click on the other controls); each raise is an event entry of its own.
  TNotifyEvent OnClick;
  void Click();

 protected:
  const TClassInfo* class_;
  QPointer<QWidget> widget_;
  TControl* parent_ = nullptr;
  bool visible_ = true;
};
