#pragma once
// What one JSON connection watches: for each widget the kinds of event it
// asked for. A widget is held by a guarded pointer, so a destroyed widget's
// watches go with it (a later widget of the same name is not watched).
#include <QPointer>
#include <QWidget>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/Json.h"
#include "toolkit/controls/Controls.h"

class TJsonWatchList {
 public:
  // The event kinds a connection may watch, in the order the docs list them.
  static const std::vector<std::string>& Kinds();

  // The "events" field of a watch or unwatch request, checked: an array of
  // known kinds (UnknownValue with a did-you-mean otherwise); close for the
  // window alone (`window`: the request names it).
  static std::vector<std::string> CheckedKinds(const wire::TJsonValue& request, bool window);

  void Watch(TControl& widget, const std::vector<std::string>& kinds);
  void Unwatch(TControl& widget, const std::vector<std::string>& kinds);
  bool Watches(const TControl& widget, std::string_view kind) const;

 private:
  struct TEntry {
    QPointer<QWidget> Widget;
    std::set<std::string, std::less<>> Kinds;
  };
  TEntry* Find(const QWidget* widget);
  std::vector<TEntry> entries_;
};

// The event line {"event":<kind>,"name":<widget>} plus the fields of
// `extra` (an object, or null for none), with its line end.
std::string EventLine(std::string_view kind, const std::string& name, const wire::TJsonValue& extra);
