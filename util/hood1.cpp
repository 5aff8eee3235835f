#include "util/hood1.h"

#include <string>
#include <vector>

#include "toolkit/TypInfo.h"

void ListComponentProperties(TComponent& component, TStringList& strings) {
  const TClassInfo& cls = component.ClassType();
  const TTypeKinds allKinds;
  const int count = GetPropList(cls, allKinds, nullptr, false);
  // The buffer is released on every path, also when a read raises.
  std::vector<const TPropInfo*> buffer;
  buffer.reserve(static_cast<size_t>(count));
  GetPropList(cls, allKinds, &buffer, true);
  for (const TPropInfo* prop : buffer) {
    const std::string_view what = prop->Kind == TTypeKind::tkMethod ? "Event" : "Property";
    // The descriptor is the one a lookup by its name would find: each name
    // stands once in the class's table.
    const std::string value = GetPropValue(component, *prop, true);
    std::string line;
    line.reserve(what.size() + prop->Name.size() + prop->TypeName.size() + value.size() + 9);
    line.append("[").append(what).append("] ").append(prop->Name).append(": ");
    line.append(prop->TypeName).append(" = ").append(value);
    strings.Add(std::move(line));
  }
}
