// Keyboard focus for JSON requests (see JsonFocus.h).
#include "app/JsonFocus.h"

#include <QWidget>

#include "app/JsonErrors.h"

void FocusWidget(TComponent& target) {
  auto* control = dynamic_cast<TControl*>(&target);
  QWidget* widget = control ? control->Widget() : nullptr;
  const auto refuse = [&](const std::string& why) {
    throw EJsonRequestError(json_code::kNotFocusable, "Widget '" + target.Name() + "' cannot take the focus: " + why);
  };
  if (!widget || widget->isWindow()) refuse("it is the window");
  if (!widget->isVisibleTo(widget->window())) refuse("it is hidden");
  if (!widget->isEnabled()) refuse("it is disabled");
  if (widget->focusPolicy() == Qt::NoFocus) refuse("it takes no keyboard focus");
  widget->setFocus(Qt::OtherFocusReason);
  if (widget->window()->isVisible()) widget->window()->activateWindow();
}

wire::TJsonValue ActiveControlName(TControl& window) {
  // The focus may be on a part of a widget (a combo box's edit field): the
  // nearest widget that is a control names it.
  for (const QWidget* focused = window.Widget()->focusWidget(); focused && focused != window.Widget();
       focused = focused->parentWidget()) {
    if (const TControl* control = TControl::ControlOf(focused)) return wire::TJsonValue(control->Name());
  }
  return wire::TJsonValue();
}
