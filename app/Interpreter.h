#pragma once
// The command interpreter: one received instruction (never "quit") becomes
// an action on the main window's widgets and at most one reply.
//   create <class> <properties>   -> "<name>\r\n" | "Unregistered component\r\n"
//   set <widget|Form1> <items>    -> "OK\r\n" | "Error: Widget name not found\r\n"
//   get <widget|Form1> <names>    -> "<comma-text>\r\n" | "Error: Widget name not found\r\n"
//   destroy <widget> <ignored>    -> "Widget destroyed\r\n" | "Error: Widget name not found\r\n"
//   anything else (3 tokens)      -> "Unsupported command\r\n"
// An instruction that does not split into three tokens gets no reply.
// At most kMaxWidgets widgets exist at once: a create beyond raises an error
// and makes nothing (Qt paints stacked siblings recursively, and tens of
// thousands of them overflow the GUI thread's stack).
#include <string_view>

#include "protocol/Endpoint.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StringList.h"
#include "widgets/Registry.h"

// A create beyond the widget limit.
class ETooManyWidgets : public Exception {
 public:
  explicit ETooManyWidgets(int maxWidgets);
};

class TInterpreter {
 public:
  static constexpr int kMaxWidgets = 10000;

  TInterpreter(TForm& mainWindow, TComponentList& controls, TEndpoint& endpoint, int maxWidgets = kMaxWidgets)
      : mainWindow_(mainWindow), controls_(controls), endpoint_(endpoint), maxWidgets_(maxWidgets) {}

  void Execute(std::string_view instruction);

  // The core that the text instructions and the JSON requests share.
  //
  // The class a create names when widgets can be made of it, else nullptr
  // (unknown, or one of the non-control bases without window, bounds or click).
  static const TClassInfo* WidgetClass(std::string_view classToken);
  // Makes a widget of the class, lists it and names it from the class token;
  // raises ETooManyWidgets at the limit, making nothing. nullptr when the
  // class makes no control.
  TControl* NewWidget(const TClassInfo& cls, const std::string& classToken);
  // The finishing step of a create: on the main window unless a property
  // placed it elsewhere, and its clicks to the window's click handler.
  void FinishWidget(TControl& widget);
  // The main window for the exact token "Form1", else the listed widget of that name.
  TComponent* ResolveTarget(const std::string& widgetToken) const;
  // The listed widget of that name, or nullptr.
  TControl* FindWidget(const std::string& name) const { return controls_.FindWinControl(name); }
  // Destroys a listed widget.
  void DestroyWidget(TControl& widget) { controls_.Remove(&widget); }
  const TComponentList& Widgets() const { return controls_; }
  // Destroys every listed widget, last-created first; returns how many.
  int DestroyAllWidgets();
  TForm& MainWindow() const { return mainWindow_; }

 private:
  void Create(const std::string& classToken, const std::string& properties);
  void Set(const std::string& widgetToken, const std::string& properties);
  void Get(const std::string& widgetToken, const std::string& properties);
  void Destroy(const std::string& widgetToken);
  void Reply(const std::string& text) { endpoint_.Send(TSendTarget::CurrentClient(), text); }

  TForm& mainWindow_;
  TComponentList& controls_;
  TEndpoint& endpoint_;
  int maxWidgets_;
};
