#pragma once

// The server's widget catalogue as the client knows it: every class that
// `create` can name, the window's class, and each one's published properties
// with what `set` and `get` can do with them. It comes from docs/widgets.json,
// which the build puts into the binary.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobrel::cli {

// What the protocol can do with a property.
enum class Access {
  kInteger,  // a number, within min..max
  kBoolean,  // 0 or 1
  kText,
  kList,   // only as Name.CommaText
  kNone,   // set ignores it, get reads it empty
  kEvent,  // likewise
};

struct PropertyInfo {
  std::string name;
  Access access = Access::kNone;
  std::int64_t min = 0;  // for kInteger
  std::int64_t max = 0;
};

struct ClassInfo {
  std::string name;
  bool creatable = false;
  std::optional<std::string> addressedAs;  // "Form1" for the window's class
  // What kind of widget it makes ("push button"); none for the ancestor
  // classes, which the catalogue finds as well.
  std::optional<std::string> widget;
  std::vector<PropertyInfo> properties;    // sorted by name as the catalogue lists them

  // The property of that name, ASCII letter case ignored, as the server
  // matches; null when there is none.
  const PropertyInfo* Find(std::string_view property) const;
};

// A catalogue text that is no JSON, or not of the catalogue's shape.
class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Catalogue {
 public:
  // Reads the catalogue's JSON (with the wire library's reader, as the server
  // reads JSON); throws CatalogueError when it is malformed.
  explicit Catalogue(std::string_view json);

  // The one built into the client.
  static const Catalogue& BuiltIn();

  // The class of that name, ASCII letter case ignored; null when none.
  const ClassInfo* Find(std::string_view className) const;
  // The class whose one instance the widget token names ("Form1"); null when none.
  const ClassInfo* AddressedAs(std::string_view token) const;
  const std::vector<ClassInfo>& Classes() const { return classes_; }

 private:
  std::vector<ClassInfo> classes_;
};

// Equal when ASCII letters are folded (and nothing else), as the server
// compares class and property names.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text of docs/widgets.json, written into a source by the build.
std::string_view CatalogueJson();

}  // namespace tobrel::cli
