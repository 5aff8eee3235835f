#include "util/hood1.h"

#include <string>

#include "toolkit/runtime/TypInfo.h"
#include "util/LogValue.h"

namespace {

// Calls `line(prop, value)` for each descriptor in sorted order with its
// value as text, cut as the log cuts every value it repeats: the listing's
// lines are log text.
template <typename TLine>
void ForEachListedProperty(TComponent& component, TLine&& line) {
  std::string value;
  for (const TPropInfo* prop : component.ClassType().SortedProps) {
    // The descriptor is the one a lookup by its name would find: each name
    // stands once in the class's table.
    std::string whole = GetPropValue(component, *prop, true);
    if (whole.size() <= kLoggedValueBytes) {
      line(*prop, whole);
    } else {
      value.clear();
      AppendLoggedValue(value, whole);
      line(*prop, value);
    }
  }
}

// "[Event] " or "[Property] ", the name, ": ", the type name and " = ".
void AppendLineHead(std::string& out, const TPropInfo& prop) {
  out.append(prop.Kind == TTypeKind::tkMethod ? "[Event] " : "[Property] ");
  out.append(prop.Name).append(": ").append(prop.TypeName).append(" = ");
}

}  // namespace

void ListComponentProperties(TComponent& component, TStringList& strings) {
  std::vector<std::string>& lines = strings.Items();
  lines.reserve(lines.size() + component.ClassType().SortedProps.size());
  ForEachListedProperty(component, [&](const TPropInfo& prop, const std::string& value) {
    std::string line;
    line.reserve(prop.Name.size() + prop.TypeName.size() + value.size() + 16);
    AppendLineHead(line, prop);
    line.append(value);
    lines.push_back(std::move(line));
  });
}

void AppendListingCommaText(TComponent& component, std::string& out) {
  bool first = true;
  ForEachListedProperty(component, [&](const TPropInfo& prop, const std::string& value) {
    // Every line holds blanks, so each stands between double quotes; names
    // and type names hold none, a value's own are doubled.
    if (!first) out += ',';
    first = false;
    out += '"';
    AppendLineHead(out, prop);
    for (size_t from = 0;;) {
      const size_t quote = value.find('"', from);
      out.append(value, from, quote == std::string::npos ? std::string::npos : quote + 1 - from);
      if (quote == std::string::npos) break;
      out += '"';
      from = quote + 1;
    }
    out += '"';
  });
}
