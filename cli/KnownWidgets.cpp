// The widgets whose class the client knows, followed through the session.
#include "cli/KnownWidgets.h"

#include <algorithm>

#include "cli/Protocol.h"
#include "protocol/wire/Replies.h"
#include "protocol/wire/SplitInstruction.h"
#include "protocol/wire/SplitString.h"

namespace tobrel::cli {

namespace {

// The last usable Name wins, and one that IsWidgetName refuses is passed over: "Name=a,Name=b"
// gives b, "Name=a,Name=1b" gives a.
std::optional<std::string> NewName(std::string_view token) {
  std::optional<std::string> name;
  for (const auto& [property, value] : PropertyItems(token)) {
    if (EqualIgnoringAsciiCase(property, "Name") && IsWidgetName(value)) name = value;
  }
  return name;
}

}  // namespace

bool IsWidgetName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  // The ranges are spelled out so that the result does not depend on the locale, as isalnum would.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::vector<std::pair<std::string, std::string>> PropertyItems(std::string_view token) {
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::string> list, parts;
  SplitString(token, ',', list);
  for (const std::string& item : list) {
    // Items before the bad one are kept: "Left=3,Top,Width=5" gives only Left=3.
    if (SplitString(item, '=', parts) != 2) break;
    items.emplace_back(parts[0], parts[1]);
  }
  return items;
}

// The window is looked up first, as it never enters widgets_ through a create of its own name
// here. Names in the list must match in letter case.
const ClassInfo* KnownWidgets::ClassOf(std::string_view widget) const {
  if (const ClassInfo* window = catalogue_.AddressedAs(widget)) return window;
  for (const auto& [name, info] : widgets_) {
    if (name == widget) return info;
  }
  return nullptr;
}

void KnownWidgets::Learn(std::string_view instruction, const std::optional<std::string>& reply) {
  if (!reply) return;
  std::vector<std::string> tokens;
  SplitInstruction(TrimInstruction(instruction), tokens);
  if (tokens.size() != 3) return;
  const std::string& command = tokens[0];
  const std::string& widget = tokens[1];
  auto known = std::find_if(widgets_.begin(), widgets_.end(), [&](const auto& w) { return w.first == widget; });

  if (command == "create") {
    const ClassInfo* info = catalogue_.Find(widget);
    // The wire constants carry a line end and the reply does not, hence WithoutLineEnd.
    if (!info || !info->creatable || *reply == wire::WithoutLineEnd(wire::kUnregisteredComponent)) return;
    std::string name = NewName(tokens[2]).value_or(*reply);
    // Keeps one entry per name, with the newest class, and moves a name used again to the end of
    // the oldest-first order. This invalidates `known`, which must not be used after it in this
    // branch.
    std::erase_if(widgets_, [&](const auto& w) { return w.first == name; });
    widgets_.emplace_back(std::move(name), info);
  } else if (command == "set" && *reply == wire::WithoutLineEnd(wire::kOk) && known != widgets_.end()) {
    // Renaming in place keeps the widget's class and its position in Names().
    if (std::optional<std::string> name = NewName(tokens[2])) known->first = *name;
  } else if (command == "destroy" && *reply == wire::WithoutLineEnd(wire::kWidgetDestroyed) && known != widgets_.end()) {
    widgets_.erase(known);
  }
}

std::vector<std::string> KnownWidgets::Names() const {
  std::vector<std::string> names;
  for (const auto& w : widgets_) names.push_back(w.first);
  return names;
}

}  // namespace tobrel::cli
