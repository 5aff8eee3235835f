// Access groups, kind names and the set/get texts of a property.
#include "Access.h"

#include "toolkit/controls/ClassInfos.h"

namespace widgetdoc {

namespace {

// Turns a property descriptor into the words the documents print for it. AccessOf sorts the
// property into a group by its kind, and for class kind also by whether it holds a string list.
// SetAndGet builds on that group to word the set and get cells in Markdown, and PlainSetAndGet
// strips the backticks from the same cells, so the two forms cannot drift apart. KindName works
// from the kind alone. Nothing here keeps state.
std::string WithoutBackticks(std::string text) {
  std::erase(text, '`');
  return text;
}

}  // namespace

Access AccessOf(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return Access::Integer;
    case TTypeKind::tkBool: return Access::Boolean;
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return Access::Text;
    case TTypeKind::tkMethod: return Access::Event;
    case TTypeKind::tkClass: return HoldsStringList(prop) ? Access::List : Access::None;
    // Enumerations, sets, characters and 64-bit integers land here too, although KindName has a
    // name for each of them.
    default: return Access::None;
  }
}

std::string_view AccessName(Access access) {
  switch (access) {
    case Access::Integer: return "integer";
    case Access::Boolean: return "boolean";
    case Access::Text: return "text";
    case Access::List: return "list";
    case Access::None: return "none";
    case Access::Event: return "event";
  }
  // Reached only by a value outside the enumerators, as the switch returns for each of them.
  return "none";
}

std::string KindName(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger: return "integer";
    case TTypeKind::tkBool: return "boolean";
    case TTypeKind::tkChar: return "character";
    case TTypeKind::tkWChar: return "wide character";
    case TTypeKind::tkEnumeration: return "enumeration";
    case TTypeKind::tkSet: return "set";
    case TTypeKind::tkSString: return "short string";
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return "long string";
    case TTypeKind::tkClass: return "class";
    case TTypeKind::tkMethod: return "method";
    case TTypeKind::tkInt64: return "64-bit integer";
    case TTypeKind::tkQWord: return "64-bit unsigned integer";
    case TTypeKind::tkFloat: return "float";
    default: return "other";
  }
}

std::string Code(std::string_view text) { return "`" + std::string(text) + "`"; }

std::pair<std::string, std::string> SetAndGet(const TPropInfo& prop) {
  const Access access = AccessOf(prop);
  std::pair<std::string, std::string> cells;
  switch (access) {
    case Access::Integer: cells = {"a number", "decimal"}; break;
    case Access::Boolean: cells = {"`0` or `1`", "`0` or `1`"}; break;
    case Access::Text: cells = {"text", "text"}; break;
    case Access::List: {
      const std::string dotted = Code(prop.Name + ".CommaText");
      // A list named Items gives "only as `Items.CommaText`" in both cells.
      cells = {"only as " + dotted, "only as " + dotted};
      break;
    }
    case Access::None:
    case Access::Event: cells = {"ignored", "empty"}; break;
  }
  // Runs after the switch because it replaces the set cell alone: an integer without Write ends as
  // "read-only: checked, then ignored" and "decimal". None and Event keep "ignored".
  if (!prop.Write && access != Access::None && access != Access::Event)
    cells.first = "read-only: checked, then ignored";
  return cells;
}

std::pair<std::string, std::string> PlainSetAndGet(const TPropInfo& prop) {
  auto [set, get] = SetAndGet(prop);
  return {WithoutBackticks(std::move(set)), WithoutBackticks(std::move(get))};
}

}  // namespace widgetdoc
