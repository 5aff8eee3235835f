#pragma once
// The catalogue's property tables as plain data: which properties each class
// publishes, grouped by what the protocol can do with them, and the dictionary
// that gives each property name its type name and kind. ClassInfos builds the
// class entries and their descriptors from these.
#include <cstddef>
#include <string_view>
#include <vector>

#include "toolkit/TypInfo.h"

// Property names of one table, grouped by access class. Integer holds the
// boolean properties too; the dictionary tells the kinds apart. List holds the
// string-list properties, None every property the protocol cannot reach
// (classes, enumerations, sets, characters, 64-bit integers).
struct TPropertyGroups {
  std::vector<std::string_view> Integer{}, Text{}, List{}, None{}, Events{};

  std::vector<std::string_view> All() const;  // group by group, in the order above
  size_t Size() const;
};

// The 30 properties every one of the twelve widget classes publishes.
const TPropertyGroups& SharedWidgetProperties();
// What a widget class publishes on top of the shared block; nullptr for any
// class that is not one of the twelve.
const TPropertyGroups* WidgetAdditions(std::string_view className);
// The 15 properties of each ancestor control class (TCustomEdit, TWinControl, ...).
const TPropertyGroups& AncestorControlProperties();
// Name and Tag: the table of TComponent and TLCLComponent.
const TPropertyGroups& ComponentProperties();
// The main window's 100 properties.
const TPropertyGroups& Form1Properties();

struct TPropertyType {
  std::string_view TypeName;
  TTypeKind Kind = TTypeKind::tkUnknown;
};
// The type of property `propName` as class `className` publishes it (names
// compared byte for byte). A few names have a different type in some
// classes (Alignment, BorderStyle, Position, Style). Raises Exception when the
// dictionary gives the name no type for that class.
TPropertyType PropertyTypeOf(std::string_view className, std::string_view propName);

// One row of the dictionary: a type name, its kind and the property names of that type.
struct TTypeEntry {
  TTypeKind Kind;
  std::string_view TypeName;
  std::vector<std::string_view> Properties;
};
const std::vector<TTypeEntry>& TypeDictionary();
