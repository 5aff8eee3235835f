// docs/widgets.json: every class a client can name, Form1 and the ancestor
// classes, each with what it is, the property a client watches for the
// user's input, its parent chain and every property with its type name,
// kind, access group, integer range, the set/get texts of widgets.md, and
// the JSON type of its value (with an enumeration's value names).
// Deterministic: classes in the order of widgets.md, properties in the
// listing's order, two-space indentation, one property a line.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Access.h"
#include "Classes.h"
#include "Documents.h"
#include "protocol/wire/Json.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  wire::AppendJsonString(out, text);
  return out;
}

std::string OrNull(std::string_view text) { return text.empty() ? "null" : Quoted(text); }

std::string Field(std::string_view name, const std::string& value) { return Quoted(name) + ": " + value; }

// The value a JSON-lines request gives the property: a number, true/false, a
// string, an array of strings (the string lists), a value name of the
// enumeration's type, a one-character string, a font object (size, bold,
// italic, underline, name, color) or a widget's name (the window's
// ActiveControl, which a get reads as the focused widget's name and the focus
// operation writes); null where JSON requests do not reach it (the other
// controls, such as FocusControl: besides ActiveControl only the Parent that
// every created widget has, which is not listed, takes a widget's name).
std::string JsonType(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return "integer";
    case TTypeKind::tkBool: return "boolean";
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return "string";
    case TTypeKind::tkEnumeration: return prop.ValueNames().empty() ? "" : "enum";
    case TTypeKind::tkChar: return "char";
    case TTypeKind::tkClass:
      if (HoldsStringList(prop)) return "strings";
      if (prop.ValueClass == "TFont") return "font";
      return prop.ValueClass == "TWinControl" && prop.Name == "ActiveControl" ? "widget" : "";
    default: return "";
  }
}

std::string ValueList(const TPropInfo& prop) {
  std::string list = "[";
  for (std::string_view name : prop.ValueNames()) list += (list.size() > 1 ? ", " : "") + Quoted(name);
  return list + "]";
}

std::string PropertyLine(const TPropInfo& prop) {
  const Access access = AccessOf(prop);
  const auto [set, get] = PlainSetAndGet(prop);
  std::vector<std::string> fields{Field("name", Quoted(prop.Name)), Field("type", Quoted(prop.TypeName)),
                                  Field("kind", Quoted(KindName(prop.Kind))),
                                  Field("access", Quoted(AccessName(access)))};
  if (access == Access::Integer) {
    const TOrdRange range = OrdRangeOf(prop.OrdType);
    fields.push_back(Field("min", std::to_string(range.Min)));
    fields.push_back(Field("max", std::to_string(range.Max)));
  }
  fields.push_back(Field("set", Quoted(set)));
  fields.push_back(Field("get", Quoted(get)));
  fields.push_back(Field("effect", OrNull(prop.Effect)));
  fields.push_back(Field("json", OrNull(JsonType(prop))));
  if (!prop.ValueNames().empty()) fields.push_back(Field("values", ValueList(prop)));
  std::string line = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? ", " : "") + fields[i];
  return line + "}";
}

void ClassObject(std::ostream& out, const TClassInfo& cls, std::string_view addressedAs, bool creatable,
                 std::string_view widget) {
  out << "    {\n";
  out << "      " << Field("name", Quoted(cls.ClassName)) << ",\n";
  out << "      " << Field("addressedAs", OrNull(addressedAs)) << ",\n";
  out << "      " << Field("creatable", creatable ? "true" : "false") << ",\n";
  out << "      " << Field("widget", OrNull(widget)) << ",\n";
  out << "      " << Field("watched", OrNull(cls.Description.Watched)) << ",\n";
  out << "      \"parents\": [";
  for (const TClassInfo* c = cls.Parent; c; c = c->Parent) out << (c == cls.Parent ? "" : ", ") << Quoted(c->ClassName);
  out << "],\n";
  const auto& props = cls.SortedProps;
  out << "      \"properties\": [";
  for (std::size_t i = 0; i < props.size(); ++i) out << (i ? "," : "") << "\n        " << PropertyLine(*props[i]);
  out << (props.empty() ? "]\n" : "\n      ]\n");
  out << "    }";
}

}  // namespace

int WriteJson(std::ostream& out) {
  if (!EveryWidgetHasADescription() || !EveryWritablePropertyHasAnEffect()) return 1;
  RegisterWidgetClasses();
  const auto& widgets = WidgetClasses();
  out << "{\n  \"format\": 1,\n  \"classes\": [\n";
  for (const TClassInfo* cls : widgets) {
    ClassObject(out, *cls, {}, true, cls->Description.Widget);
    out << ",\n";
  }
  ClassObject(out, ClassInfoOf("TForm1"), "Form1", false, ClassInfoOf("TForm1").Description.Widget);
  // The ancestors the registry knows besides the widget classes; the controls among
  // them make a plain control on `create`, the three bases are refused.
  for (const TClassInfo* cls : RegisteredClasses()) {
    if (std::find(widgets.begin(), widgets.end(), cls) != widgets.end()) continue;
    out << ",\n";
    ClassObject(out, *cls, {}, cls->IsControl && static_cast<bool>(cls->Create), {});
  }
  out << "\n  ]\n}\n";
  return 0;
}

}  // namespace widgetdoc
