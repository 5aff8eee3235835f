#pragma once
// The operations of the JSON-lines protocol: one request object in, the
// "ok" object of its reply out. A failure raises EJsonRequestError (or one of
// the toolkit's errors, which ErrorReply maps to a code); nothing here opens
// an error box.
#include <string>

#include "app/Interpreter.h"
#include "app/JsonValues.h"
#include "protocol/wire/Json.h"

class TJsonOps {
 public:
  explicit TJsonOps(TInterpreter& core) : core_(core) {}

  // The operations this build knows, and the value kinds its properties
  // take: the greeting's "features".
  static wire::TJsonValue Features();

  // Runs the request (an object); returns the "ok" object of the reply.
  wire::TJsonValue Run(const wire::TJsonValue& request);

  // The window ("Form1") or the listed widget that the request's "name" names.
  TComponent& Target(const wire::TJsonValue& request) const;
  // The main window, which dialogs are modal to.
  TForm& MainWindow() const { return core_.MainWindow(); }

 private:
  wire::TJsonValue Create(const wire::TJsonValue& request);
  wire::TJsonValue Set(const wire::TJsonValue& request);
  wire::TJsonValue Get(const wire::TJsonValue& request);
  wire::TJsonValue Destroy(const wire::TJsonValue& request);
  wire::TJsonValue Focus(const wire::TJsonValue& request);
  wire::TJsonValue List() const;
  wire::TJsonValue Reset();
  // Looks up the names a Parent value gives.
  TJsonWidgetLookup Widgets() const;
  TInterpreter& core_;
};

// The "error" object of a reply for the error `failure` raised by a request.
wire::TJsonValue ErrorReply(const std::exception& failure);
