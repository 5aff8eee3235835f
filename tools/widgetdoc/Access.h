#pragma once
// What widgetdoc says about one property: its access group, kind name and the
// short set/get texts, all derived from the descriptor as the server sees it.
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/runtime/TypInfo.h"

namespace widgetdoc {

// What the protocol can do with a property; follows from its kind alone.
enum class Access { Integer, Boolean, Text, List, None, Event };

Access AccessOf(const TPropInfo& prop);
// "integer", "boolean", "text", "list", "none", "event".
std::string_view AccessName(Access access);
// The kind as the documents spell it: "integer", "long string", "class", ...
std::string KindName(TTypeKind kind);
// Markdown inline code.
std::string Code(std::string_view text);
// The set and get cells of the property's row, in Markdown.
std::pair<std::string, std::string> SetAndGet(const TPropInfo& prop);
// The same without Markdown marks.
std::pair<std::string, std::string> PlainSetAndGet(const TPropInfo& prop);

}  // namespace widgetdoc
