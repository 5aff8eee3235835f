// The widgets and event kinds one JSON connection watches (see JsonWatches.h).
#include "app/JsonWatches.h"

#include <algorithm>

#include "app/JsonErrors.h"
#include "protocol/wire/NearestNames.h"

using wire::TJsonValue;

const std::vector<std::string>& TJsonWatchList::Kinds() {
  static const std::vector<std::string> kinds = {"click", "change", "dblclick", "return", "close"};
  return kinds;
}

std::vector<std::string> TJsonWatchList::CheckedKinds(const TJsonValue& request, bool window) {
  const TJsonValue* events = request.Find("events");
  if (!events) throw EJsonRequestError(json_code::kMissingField, "Missing field: events");
  const auto wrongType = [](const TJsonValue& value) {
    return EJsonRequestError(json_code::kWrongType, std::string("Field events must be an array of strings, not ") +
                                                        wire::JsonKindName(value.Kind()));
  };
  if (!events->IsArray()) throw wrongType(*events);
  std::vector<std::string> kinds;
  for (const TJsonValue& item : events->AsArray()) {
    if (!item.IsString()) throw wrongType(item);
    const std::string& kind = item.AsString();
    // The events that come unasked.
    if (kind == "exit")
      throw EJsonRequestError(json_code::kUnknownValue, "The event 'exit' is not watched: it comes to every JSON connection");
    if (kind == "dialog")
      throw EJsonRequestError(json_code::kUnknownValue,
                              "The event 'dialog' is not watched: it comes to the connection that opened the dialog");
    if (std::find(Kinds().begin(), Kinds().end(), kind) == Kinds().end())
      throw EJsonRequestError(json_code::kUnknownValue, "There is no event '" + kind + "'" + wire::DidYouMean(kind, Kinds()));
    if (kind == "close" && !window)
      throw EJsonRequestError(json_code::kUnknownValue, "Only the window has the event 'close'");
    kinds.push_back(kind);
  }
  return kinds;
}

TJsonWatchList::TEntry* TJsonWatchList::Find(const QWidget* widget) {
  std::erase_if(entries_, [](const TEntry& entry) { return entry.Widget.isNull(); });
  for (TEntry& entry : entries_) {
    if (entry.Widget.data() == widget) return &entry;
  }
  return nullptr;
}

void TJsonWatchList::Watch(TControl& widget, const std::vector<std::string>& kinds) {
  TEntry* entry = Find(widget.Widget());
  if (!entry) entry = &entries_.emplace_back(TEntry{widget.Widget(), {}});
  entry->Kinds.insert(kinds.begin(), kinds.end());
}

void TJsonWatchList::Unwatch(TControl& widget, const std::vector<std::string>& kinds) {
  TEntry* entry = Find(widget.Widget());
  if (!entry) return;
  for (const std::string& kind : kinds) entry->Kinds.erase(kind);
}

bool TJsonWatchList::Watches(const TControl& widget, std::string_view kind) const {
  for (const TEntry& entry : entries_) {
    if (!entry.Widget.isNull() && entry.Widget.data() == widget.Widget()) return entry.Kinds.contains(kind);
  }
  return false;
}

std::string EventLine(std::string_view kind, const std::string& name, const TJsonValue& extra) {
  TJsonValue event;
  event.Add("event", std::string(kind)).Add("name", name);
  if (extra.IsObject()) {
    for (const auto& [field, value] : extra.AsObject()) event.Add(field, value);
  }
  std::string line;
  wire::AppendJson(line, event);
  line += '\n';
  return line;
}
