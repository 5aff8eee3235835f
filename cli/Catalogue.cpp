// The widget catalogue built into the client, read from its JSON.
#include "cli/Catalogue.h"

#include "cli/Json.h"

namespace tobrel::cli {

namespace {

// Works on single bytes without the locale, so the bytes of a UTF-8 character pass unchanged.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The match is exact. A new kind of access in the JSON needs a line here, or reading the whole
// catalogue throws.
Access AccessNamed(const std::string& name) {
  if (name == "integer") return Access::kInteger;
  if (name == "boolean") return Access::kBoolean;
  if (name == "text") return Access::kText;
  if (name == "list") return Access::kList;
  if (name == "event") return Access::kEvent;
  if (name == "none") return Access::kNone;
  throw JsonError("catalogue: unknown access '" + name + "'");
}

PropertyInfo ReadProperty(const JsonValue& json) {
  PropertyInfo property{json["name"].String(), AccessNamed(json["access"].String())};
  // The other kinds keep the default 0 for both limits, so the limits mean something only after a
  // check of the access.
  if (property.access == Access::kInteger) {
    property.min = json["min"].Number();
    property.max = json["max"].Number();
  }
  return property;
}

ClassInfo ReadClass(const JsonValue& json) {
  ClassInfo info;
  info.name = json["name"].String();
  info.creatable = json["creatable"].Boolean();
  // A null leaves the optional empty, which callers test to tell whether the class has such a
  // token.
  if (!json["addressedAs"].IsNull()) info.addressedAs = json["addressedAs"].String();
  if (!json["widget"].IsNull()) info.widget = json["widget"].String();
  for (const JsonValue& property : json["properties"].Array()) info.properties.push_back(ReadProperty(property));
  return info;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // The loop indexes b by the length of a, so unequal lengths must leave first.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

const PropertyInfo* ClassInfo::Find(std::string_view property) const {
  for (const PropertyInfo& p : properties) {
    if (EqualIgnoringAsciiCase(p.name, property)) return &p;
  }
  return nullptr;
}

Catalogue::Catalogue(std::string_view json) {
  const JsonValue document = ParseJson(json);
  if (document["format"].Number() != 1) throw JsonError("catalogue: a format other than 1");
  for (const JsonValue& entry : document["classes"].Array()) classes_.push_back(ReadClass(entry));
}

const Catalogue& Catalogue::BuiltIn() {
  // Parsed once, on the first call. If parsing throws, the object stays unbuilt and the next call
  // tries again.
  static const Catalogue catalogue(CatalogueJson());
  return catalogue;
}

const ClassInfo* Catalogue::Find(std::string_view className) const {
  for (const ClassInfo& c : classes_) {
    if (EqualIgnoringAsciiCase(c.name, className)) return &c;
  }
  return nullptr;
}

// Unlike Find, this respects letter case: "form1" does not find "Form1". An empty optional equals
// no token, not even an empty one.
const ClassInfo* Catalogue::AddressedAs(std::string_view token) const {
  for (const ClassInfo& c : classes_) {
    if (c.addressedAs == token) return &c;
  }
  return nullptr;
}

}  // namespace tobrel::cli
