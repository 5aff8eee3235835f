/*
 * Carries out text instructions on the listed widgets and the main window, answering through the
 * endpoint. Execute splits and dispatches; Create runs WidgetClass, NewWidget, the property list
 * and FinishWidget in that order. Create and Set reply before they apply properties, so their
 * reply confirms the widget and not the values.
 */
#include "app/Interpreter.h"

#include "app/SplitInstruction.h"
#include "protocol/CommaText.h"
#include "protocol/PropertyAccess.h"
#include "protocol/wire/Replies.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "toolkit/runtime/Exceptions.h"
#include "util/common.h"
#include "util/hood1.h"

void TInterpreter::Execute(std::string_view instruction) {
  TStringList tokens;
  SplitInstruction(instruction, tokens);
  // Destroy needs a third token as well, although its value goes unread.
  if (tokens.Count() != 3) {
    LogMsg("Wrong instruction format: " + GetCommaText(tokens));
    return;
  }
  const std::string& command = tokens[0];
  LogMsg("command: " + command);
  if (command == "create")
    Create(tokens[1], tokens[2]);
  else if (command == "set")
    Set(tokens[1], tokens[2]);
  else if (command == "get")
    Get(tokens[1], tokens[2]);
  else if (command == "destroy")
    Destroy(tokens[1]);
  else
    Reply(wire::kUnsupportedCommand);
}

ETooManyWidgets::ETooManyWidgets(int maxWidgets)
    : Exception("Too many widgets (at most " + std::to_string(maxWidgets) + ")") {}

const TClassInfo* TInterpreter::WidgetClass(std::string_view classToken) {
  const TClassInfo* cls = GetClass(classToken);
  // The non-control bases are found by the registry but have no window, bounds
  // or click event, so they cannot be made into widgets.
  if (!cls || !cls->IsControl || !cls->Create) return nullptr;
  return cls;
}

TControl* TInterpreter::NewWidget(const TClassInfo& cls, const std::string& classToken) {
  // Checked before anything is made, so the throw leaves nothing to undo. With a limit of 10000, a
  // create at count 9999 succeeds and the next one throws.
  if (controls_.Count() >= maxWidgets_) throw ETooManyWidgets(maxWidgets_);
  auto* widget = dynamic_cast<TControl*>(cls.Create(&mainWindow_));
  if (!widget) return nullptr;
  controls_.AddAndName(widget, classToken);
  return widget;
}

void TInterpreter::FinishWidget(TControl& widget) {
  if (!widget.Parent()) widget.SetParent(&mainWindow_);
  // Takes the handler the window has now; assigning another to the window later does not change
  // widgets already finished.
  widget.OnClick = mainWindow_.OnClick;
}

int TInterpreter::DestroyAllWidgets() {
  // Read first, because Clear empties the list.
  const int count = controls_.Count();
  controls_.Clear();
  return count;
}

void TInterpreter::Create(const std::string& classToken, const std::string& properties) {
  LogMsg("create: " + classToken);
  const TClassInfo* cls = WidgetClass(classToken);
  // An unusable class and a class that yields no control both end as nullptr and share one reply.
  TControl* widget = cls ? NewWidget(*cls, classToken) : nullptr;
  if (!widget) {
    Reply(wire::kUnregisteredComponent);
    return;
  }
  Reply(widget->Name() + wire::CRLF);
  std::string listing = "Component Properties: ";
  listing.reserve(8192);
  AppendListingCommaText(*widget, listing);
  LogMsg(listing);
  // When the list stops early, the widget stays listed under the name already sent, but
  // FinishWidget is skipped. It runs last so that a parent set by a property is kept.
  if (ApplyPropertyList(*widget, properties) != TStepResult::Completed) return;
  FinishWidget(*widget);
}

TComponent* TInterpreter::ResolveTarget(const std::string& widgetToken) const {
  // Compared with the literal and not with the window's current name, so renaming the window does
  // not change this token.
  if (widgetToken == "Form1") return &mainWindow_;
  return controls_.FindWinControl(widgetToken);
}

void TInterpreter::Set(const std::string& widgetToken, const std::string& properties) {
  LogMsg("set: " + widgetToken);
  TComponent* target = ResolveTarget(widgetToken);
  if (!target) {
    Reply(wire::kWidgetNotFound);
    return;
  }
  Reply(wire::kOk);
  ApplyPropertyList(*target, properties);
}

void TInterpreter::Get(const std::string& widgetToken, const std::string& properties) {
  LogMsg("get: " + widgetToken);
  TComponent* target = ResolveTarget(widgetToken);
  if (!target) {
    Reply(wire::kWidgetNotFound);
    return;
  }
  // Without a value nothing is sent, while an empty text still sends a bare line end.
  if (auto text = ReadPropertyList(*target, properties)) Reply(*text + wire::CRLF);
}

void TInterpreter::Destroy(const std::string& widgetToken) {
  LogMsg("destroy: " + widgetToken);
  // Looks in the list and not through ResolveTarget, so this command cannot reach the main window.
  TControl* widget = controls_.FindWinControl(widgetToken);
  if (!widget) {
    Reply(wire::kWidgetNotFound);
    return;
  }
  controls_.Remove(widget);
  Reply(wire::kWidgetDestroyed);
}
