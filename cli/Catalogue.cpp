// The widget catalogue built into the client, read from its JSON.
#include "cli/Catalogue.h"

#include <string>

#include "protocol/wire/Json.h"

namespace tobrel::cli {

namespace {

using wire::TJsonValue;

// Only the bytes a to z change, so 'b' becomes 'B' while digits and the bytes of non-ASCII
// characters stay as they are, whatever the locale.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Being noreturn, it can end AccessNamed, which has no value to return for an unknown name.
[[noreturn]] void Malformed(const std::string& what) { throw CatalogueError("catalogue: " + what); }

// The member `key` of `object`, which must be there (null is a value).
const TJsonValue& Member(const TJsonValue& object, std::string_view key) {
  const TJsonValue* member = object.Find(key);
  // Only an absent key fails here; a null passes and is left to the caller to accept or refuse.
  if (!member) Malformed("no member '" + std::string(key) + "'");
  return *member;
}

// The member `key` of `object`, which must be of the kind `is` tells.
const TJsonValue& MemberOfKind(const TJsonValue& object, std::string_view key, bool (TJsonValue::*is)() const,
                               const char* kind) {
  const TJsonValue& member = Member(object, key);
  // The kind is checked through the member pointer before StringOf, IntegerOf or ArrayOf unwraps
  // the value, so a wrong kind ends in a CatalogueError naming the key.
  if (!(member.*is)()) Malformed("'" + std::string(key) + "' is " + wire::JsonKindName(member.Kind()) + ", not " + kind);
  return member;
}

const std::string& StringOf(const TJsonValue& object, std::string_view key) {
  return MemberOfKind(object, key, &TJsonValue::IsString, "a string").AsString();
}

std::int64_t IntegerOf(const TJsonValue& object, std::string_view key) {
  return MemberOfKind(object, key, &TJsonValue::IsInteger, "an integer").AsInteger();
}

const TJsonValue::TArray& ArrayOf(const TJsonValue& object, std::string_view key) {
  return MemberOfKind(object, key, &TJsonValue::IsArray, "an array").AsArray();
}

// A string member that may be null.
std::optional<std::string> OptionalStringOf(const TJsonValue& object, std::string_view key) {
  // Member throws when the key is absent, so only a written null gives nullopt; a number, say,
  // goes on to StringOf and throws there.
  if (Member(object, key).IsNull()) return std::nullopt;
  return StringOf(object, key);
}

Access AccessNamed(const std::string& name) {
  if (name == "integer") return Access::kInteger;
  if (name == "boolean") return Access::kBoolean;
  if (name == "text") return Access::kText;
  if (name == "list") return Access::kList;
  if (name == "event") return Access::kEvent;
  if (name == "none") return Access::kNone;
  Malformed("unknown access '" + name + "'");
}

PropertyInfo ReadProperty(const TJsonValue& json) {
  PropertyInfo property{StringOf(json, "name"), AccessNamed(StringOf(json, "access"))};
  // The bounds are required for integers alone; for other kinds they are not read and stay 0.
  if (property.access == Access::kInteger) {
    property.min = IntegerOf(json, "min");
    property.max = IntegerOf(json, "max");
  }
  return property;
}

ClassInfo ReadClass(const TJsonValue& json) {
  ClassInfo info;
  info.name = StringOf(json, "name");
  info.creatable = MemberOfKind(json, "creatable", &TJsonValue::IsBoolean, "a boolean").AsBoolean();
  info.addressedAs = OptionalStringOf(json, "addressedAs");
  info.widget = OptionalStringOf(json, "widget");
  for (const TJsonValue& property : ArrayOf(json, "properties")) info.properties.push_back(ReadProperty(property));
  return info;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Equal sizes are what keeps b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The pointer leads into `properties`, so it lasts only while this ClassInfo lives and its vector
// is unchanged.
const PropertyInfo* ClassInfo::Find(std::string_view property) const {
  for (const PropertyInfo& p : properties) {
    if (EqualIgnoringAsciiCase(p.name, property)) return &p;
  }
  return nullptr;
}

Catalogue::Catalogue(std::string_view json) {
  TJsonValue document;
  wire::TJsonParseError error;
  if (!wire::ParseJson(json, document, error))
    Malformed("invalid JSON at byte " + std::to_string(error.Offset) + ": " + error.Message);
  if (!document.IsObject()) Malformed("not an object");
  // Checked before the classes, so that another format is reported as such and not as some missing
  // member.
  if (IntegerOf(document, "format") != 1) Malformed("a format other than 1");
  for (const TJsonValue& entry : ArrayOf(document, "classes")) classes_.push_back(ReadClass(entry));
}

const Catalogue& Catalogue::BuiltIn() {
  // Parsed on the first call and kept until the program ends; if parsing throws, the next call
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

const ClassInfo* Catalogue::AddressedAs(std::string_view token) const {
  for (const ClassInfo& c : classes_) {
    // Case counts here, unlike in Find: "form1" does not match "Form1". A class without
    // addressedAs equals no token, not even an empty one.
    if (c.addressedAs == token) return &c;
  }
  return nullptr;
}

}  // namespace tobrel::cli
