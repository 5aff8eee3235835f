#include "util/hood1.h"

#include <algorithm>
#include <string>

#include "toolkit/runtime/TypInfo.h"
#include "util/LogValue.h"

void ListComponentProperties(TComponent& component, TStringList& strings) {
  for (const TPropInfo* prop : component.ClassType().SortedProps) {
    const std::string_view what = prop->Kind == TTypeKind::tkMethod ? "Event" : "Property";
    // The descriptor is the one a lookup by its name would find: each name
    // stands once in the class's table.
    const std::string value = GetPropValue(component, *prop, true);
    std::string line;
    line.reserve(what.size() + prop->Name.size() + prop->TypeName.size() + std::min(value.size(), kLoggedValueBytes + 32) + 9);
    line.append("[").append(what).append("] ").append(prop->Name).append(": ");
    // A long value is cut in the line, as in every log line that repeats one.
    line.append(prop->TypeName).append(" = ");
    AppendLoggedValue(line, value);
    strings.Add(std::move(line));
  }
}
