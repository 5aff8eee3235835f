#include "util/hood1.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/runtime/TypInfo.h"
#include "util/LogValue.h"

namespace {

// A class's descriptors sorted by name. The order depends on the class's
// table alone, so it is worked out once per table and reused; sorting the
// table again for every new widget was an eighth of the cost of a create.
// The copy of the table (its descriptors and their names) tells whether an
// entry still describes the class found at that address.
struct TSortedTable {
  std::vector<const TPropInfo*> props;  // the table, in its own order
  std::vector<std::string> names;       // their names, as they were sorted
  std::vector<const TPropInfo*> sorted;
};

bool StillDescribes(const TSortedTable& entry, const TClassInfo& cls) {
  if (entry.props != cls.Props) return false;
  for (size_t i = 0; i < entry.names.size(); ++i)
    if (entry.names[i] != cls.Props[i]->Name) return false;
  return true;
}

const std::vector<const TPropInfo*>& SortedProps(const TClassInfo& cls) {
  static std::unordered_map<const TClassInfo*, TSortedTable> tables;
  TSortedTable& entry = tables[&cls];
  if (entry.sorted.size() != cls.Props.size() || !StillDescribes(entry, cls)) {
    entry.props = cls.Props;
    entry.names.clear();
    for (const TPropInfo* prop : cls.Props) entry.names.push_back(prop->Name);
    const TTypeKinds allKinds;
    GetPropList(cls, allKinds, &entry.sorted, true);
  }
  return entry.sorted;
}

}  // namespace

void ListComponentProperties(TComponent& component, TStringList& strings) {
  for (const TPropInfo* prop : SortedProps(component.ClassType())) {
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
