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
    const char* what = prop->Kind == TTypeKind::tkMethod ? "Event" : "Property";
    const std::string value = GetPropValue(component, prop->Name, true);
    strings.Add("[" + std::string(what) + "] " + prop->Name + ": " + prop->TypeName + " = " + value);
  }
}
