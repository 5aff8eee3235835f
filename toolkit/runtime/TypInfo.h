#pragma once
// Run-time information on published properties: descriptors, class entries
// and the find/read/write operations that property access and the property
// listing use. Names match with ASCII letters folded (a-z = A-Z), nothing else.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/Object.h"

class TComponent;

enum class TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkSet, tkMethod,
  tkSString, tkLString, tkAString, tkWString, tkVariant, tkArray, tkRecord,
  tkInterface, tkClass, tkObject, tkWChar, tkBool, tkInt64, tkQWord,
  tkDynArray, tkInterfaceRaw, tkProcVar, tkUString, tkUChar, tkHelper,
  tkFile, tkClassRef, tkPointer
};

// A property value as it crosses the descriptor's read and write access:
// ordinal kinds (integer, boolean, character, 64-bit) as a number; strings,
// enumeration value names, set member lists and method type names as text;
// class kind as the object held (nullptr for none).
using TValue = std::variant<int64_t, std::string, TObject*>;

// Where an ordinal property keeps its value: width and signedness. A write is
// cut to it; a read gives it back sign- or zero-extended.
enum class TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };
// The storage of a property of that kind and type name: Byte, ShortInt,
// SmallInt (TCursor, TTabOrder), Word (TScrollBarInc), Cardinal, LongInt (every
// other integer type), Boolean and Char in a byte, Int64 and QWord whole.
// Non-ordinal kinds get otSQWord, which cuts nothing.
TOrdType OrdTypeOf(TTypeKind kind, std::string_view typeName);
// Whether the toolkit has an integer type of that name (LongInt, Byte, TCursor, ...).
bool IsIntegerTypeName(std::string_view typeName);
// The value names of the toolkit's enumeration type of that name (TEchoMode,
// TAlignment, ...), in the order of their ordinals; empty for a name that is
// no enumeration type.
std::span<const std::string_view> EnumValueNames(std::string_view typeName);
// The ordinal of `valueName` within the type (names compared exactly); -1
// when the type has no such value.
int GetEnumValue(std::string_view typeName, std::string_view valueName);
// The same, raising EUnknownEnumValue for a name that is not one of the type's.
int EnumOrdinal(std::string_view typeName, std::string_view valueName);
struct TOrdRange {
  int64_t Min, Max;
};
// The values that storage keeps unchanged.
TOrdRange OrdRangeOf(TOrdType type);

struct TPropInfo {
  std::string Name;
  std::string TypeName;
  TTypeKind Kind = TTypeKind::tkUnknown;
  std::string ValueClass;  // class kind only: the class of the value, e.g. "TStrings"
  std::function<TValue(TComponent&)> Read;
  std::function<void(TComponent&, const TValue&)> Write;  // empty when read-only
  TOrdType OrdType = TOrdType::otSLong;  // ordinal kinds: what SetOrdProp cuts a value to
  std::string Effect{};  // what writing it does on the window; empty where nobody said
  // Enumeration kind: the value names of its type, in ordinal order; empty for
  // every other kind.
  std::span<const std::string_view> ValueNames() const;
};

// The picture of a widget class that the widget reference shows
// (docs/widget-pictures.sh takes it): the instructions that build it on the
// window, one a line; where the user then clicks, "X,Y" in the window's
// client area, blank-separated; and what it shows, in words.
struct TClassPicture {
  std::string_view Instructions{};
  std::string_view Clicks{};
  std::string_view Shows{};
};

// What the documents say of a class a client works with: what the widget is,
// where a new one shows its name, when it notifies clicks, what a client
// watches for the user's input (the Python client's watches), and its picture.
// Empty where nobody said (the ancestor classes).
struct TClassDescription {
  std::string_view Widget{};     // "push button"
  std::string_view NameShown{};  // "as its `Caption`", or "nowhere ..."
  std::string_view Click{};      // the click notification and when it comes
  std::string_view Watched{};    // the property that holds what the user types or chooses; empty: none
  TClassPicture Picture{};
};

struct TClassInfo;
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

struct TClassInfo {
  std::string ClassName;
  const TClassInfo* Parent = nullptr;  // nullptr only for TPersistent
  bool IsControl = false;              // has a parent window, bounds and a click event
  TComponentFactory Create;            // owner constructor; empty where the class has none
  // The class's property table: every published property of the class and its
  // ancestors, each name once.
  std::vector<const TPropInfo*> Props;
  // Folded name (UpperAscii) -> descriptor of Props; kept by AddProp. While it
  // does not cover Props (descriptors pushed directly), FindOwnProp scans Props.
  std::unordered_map<std::string, const TPropInfo*> PropIndex{};
  // The table in the listing's order (the sorted order of GetPropList), kept
  // by AddProp: worked out once, as the class entry is built. What every
  // listing reads; GetPropList sorts again only to check it.
  std::vector<const TPropInfo*> SortedProps{};
  TClassDescription Description{};
  // Appends a descriptor to the table and to the name index, and places it in
  // the sorted view.
  void AddProp(const TPropInfo* prop);
  // Published by this class itself, tried first by GetPropInfo before the parent.
  // `name` is compared whole, ASCII letters folded.
  const TPropInfo* FindOwnProp(std::string_view name) const;
  // The same with the name already folded (UpperAscii(name) == folded), so
  // that a lookup up the chain of ancestors folds it once.
  const TPropInfo* FindOwnProp(std::string_view name, const std::string& folded) const;
  bool InheritsFrom(std::string_view className) const;  // itself or an ancestor
};

// Descriptor of the published property `name` of the instance's class, or its
// ancestors' (own class first, then up the chain); nullptr when none matches.
const TPropInfo* GetPropInfo(const TComponent& instance, std::string_view name);
// The same lookup starting at a class entry.
const TPropInfo* GetPropInfo(const TClassInfo& cls, std::string_view name);
// As GetPropInfo, but raises EPropertyError "Unknown property: \"<name>\"".
const TPropInfo& FindPropInfo(const TComponent& instance, std::string_view name);

using TTypeKinds = std::vector<TTypeKind>;  // empty = every kind
// Descriptors of the class's table whose kind is in `kinds`; when `list` is
// null only the count is returned. Sorted: by the bytes of the names, each
// descriptor inserted before the first entry whose name is not smaller.
// The sorted list is worked out anew on each call, on purpose: it is the
// reference that the view kept by AddProp (SortedProps) is tested against,
// and shares no code with it. A listing reads SortedProps instead.
int GetPropList(const TClassInfo& cls, const TTypeKinds& kinds, std::vector<const TPropInfo*>* list, bool sorted);

int64_t GetOrdProp(TComponent& instance, const TPropInfo& prop);
void SetOrdProp(TComponent& instance, const TPropInfo& prop, int64_t value);
std::string GetStrProp(TComponent& instance, const TPropInfo& prop);
void SetStrProp(TComponent& instance, const TPropInfo& prop, const std::string& value);
// Enumeration kind: the name of the current value, and a write by name that
// raises EUnknownEnumValue (writing nothing) for a name not in the type.
std::string GetEnumProp(TComponent& instance, const TPropInfo& prop);
void SetEnumProp(TComponent& instance, const TPropInfo& prop, const std::string& valueName);
TObject* GetObjectProp(TComponent& instance, const TPropInfo& prop);
void SetObjectProp(TComponent& instance, const TPropInfo& prop, TObject* value);
// The value rendered as text by its kind (listing rules); raises
// EPropertyConvertError "Invalid Property Type: <type name>" for kinds that have no text.
std::string GetPropValue(TComponent& instance, std::string_view name, bool preferStrings = true);
// The same for a descriptor already found.
std::string GetPropValue(TComponent& instance, const TPropInfo& prop, bool preferStrings = true);
