#pragma once
// How a class declares itself to the catalogue: its name, parent and owner
// constructor, and one row per published property with the property's type
// name and either an accessor on the control's C++ type or a value stored on
// the control (with the default it reads until written). Each control class
// declares itself beside its accessors; ClassInfos builds the class entries
// from the declarations and checks them.
//
//   Int("Left", "LongInt", &TControl::Left, &TControl::SetLeft)   accessor
//   Int("PixelsPerInch", "LongInt", &TForm::PixelsPerInch)         read-only
//   Bool("WantReturns", Stored(true))                              stored
//   Int(...).Does("moves the widget")                              with its effect
//
// Turning a stored row into an accessor row replaces Stored(...) by the
// getter and setter.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/controls/ControlParts.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StringList.h"
#include "toolkit/runtime/TypInfo.h"

using TPropRead = std::function<TValue(TComponent&)>;
using TPropWrite = std::function<void(TComponent&, const TValue&)>;

// One published property as a class declares it.
struct TPropRow {
  std::string_view Name;
  std::string_view TypeName;
  TTypeKind Kind = TTypeKind::tkUnknown;
  TPropRead Read;
  TPropWrite Write;  // empty: read-only (or a kind the protocol never writes)
  // What writing it does on the window ("shown", "limits typing", or "kept
  // only" and why); empty until told.
  std::string_view Effect{};
  // A stored row: the value it reads until written (the declaration check
  // holds an enumeration's to the names of its type).
  std::optional<TValue> StoredDefault{};

  TPropRow Does(std::string_view effect) const {
    TPropRow row = *this;
    row.Effect = effect;
    return row;
  }
};

// Effects of the properties whose value is only kept (stored and read back
// as written, or as the toolkit reads it), each with its reason. Every other
// effect is a short phrase of what the user sees ("limits typing").
namespace kept {
inline constexpr std::string_view NoQtEquivalent = "kept only: no Qt equivalent";
inline constexpr std::string_view NoHelp = "kept only: no help system";
inline constexpr std::string_view NoDragAndDrop = "kept only: no drag and drop";
inline constexpr std::string_view NoDocking = "kept only: no docking";
inline constexpr std::string_view NoFonts = "kept only: fonts cannot be set";
inline constexpr std::string_view NoTextDirection = "kept only: the text direction cannot be set";
inline constexpr std::string_view NoParentColor = "kept only: a control keeps its own colour";
inline constexpr std::string_view NoModalForms = "kept only: no modal forms";
inline constexpr std::string_view NoKeyEvents = "kept only: no key events reach the client";
inline constexpr std::string_view NoFileDrops = "kept only: no file drops reach the client";
inline constexpr std::string_view NoContentSize = "kept only: no content to size to";
inline constexpr std::string_view TwoStates = "kept only: a toggle button has two states";
inline constexpr std::string_view AText = "kept only: a text for the client";
}  // namespace kept

// The value a stored property reads until it is written.
struct TStored {
  TValue Value;
};

// Everything the catalogue needs of one class.
struct TClassDecl {
  std::string_view Name;
  std::string_view Parent;                 // empty for the root, TPersistent
  bool IsControl = false;                  // a parent window, bounds and a click event
  bool Registered = false;                 // one of the classes the main window registers at start-up
  TClassDescription Description{};         // every registered class says what it is (widgets.md, widgets.json)
  TComponentFactory Create{};              // empty where nothing may construct it by name
  std::vector<TPropRow> Props{};           // every published property but the events, own and inherited
  std::vector<std::string_view> Events{};  // the published events; their types come from EventTypeName
};

// The type name of a published event ("TNotifyEvent" for OnClick, ...); empty
// for a name the toolkit has no event of.
std::string_view EventTypeName(std::string_view eventName);

// The helpers a declaration is written with; a class's Declaration() says
// `using namespace prop;`.
namespace prop {

inline TStored Stored(int value) { return {TValue{int64_t{value}}}; }
inline TStored Stored(bool value) { return {TValue{int64_t{value}}}; }
inline TStored Stored(const char* value) { return {TValue{std::string(value)}}; }

template <class T>
TComponentFactory Make() {
  return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

// Row lists put together: a class's table is its ancestors' rows and its own.
inline std::vector<TPropRow> Join(std::vector<TPropRow> first, const std::vector<TPropRow>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
inline std::vector<std::string_view> Join(std::vector<std::string_view> first,
                                          const std::vector<std::string_view>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

namespace detail {

// The instance as the accessor's class; raises for an instance of another class.
template <class T>
T& As(TComponent& component) {
  if (auto* typed = dynamic_cast<T*>(&component)) return *typed;
  throw Exception("Property access on an instance of another class");
}

int64_t OrdinalOf(const TValue& value);
std::string TextOf(const TValue& value);
TObject* ObjectOf(const TValue& value);
TControlParts& PartsOf(TComponent& component);  // raises for a component that is no control

TPropRow StoredRow(std::string_view name, std::string_view typeName, TTypeKind kind, TStored stored);

template <class T, class R>
TPropRead OrdinalGetter(R (T::*get)() const) {
  return [get](TComponent& c) -> TValue { return static_cast<int64_t>((As<T>(c).*get)()); };
}

template <class T, class A>
TPropWrite OrdinalSetter(void (T::*set)(A)) {
  return [set](TComponent& c, const TValue& v) {
    if constexpr (std::is_same_v<A, bool>)
      (As<T>(c).*set)(OrdinalOf(v) != 0);
    else
      (As<T>(c).*set)(static_cast<A>(OrdinalOf(v)));
  };
}

template <class T, class R>
TPropRead TextGetter(R (T::*get)() const) {
  return [get](TComponent& c) -> TValue { return std::string((As<T>(c).*get)()); };
}

template <class T, class A>
TPropWrite TextSetter(void (T::*set)(A)) {
  return [set](TComponent& c, const TValue& v) { (As<T>(c).*set)(TextOf(v)); };
}

}  // namespace detail

// Integer properties; `type` names the integer type (LongInt, Byte, TCursor, ...).
template <class T, class R>
TPropRow Int(std::string_view name, std::string_view type, R (T::*get)() const) {
  return {name, type, TTypeKind::tkInteger, detail::OrdinalGetter(get), {}};
}
template <class T, class R, class A>
TPropRow Int(std::string_view name, std::string_view type, R (T::*get)() const, void (T::*set)(A)) {
  return {name, type, TTypeKind::tkInteger, detail::OrdinalGetter(get), detail::OrdinalSetter(set)};
}
inline TPropRow Int(std::string_view name, std::string_view type, TStored stored) {
  return detail::StoredRow(name, type, TTypeKind::tkInteger, std::move(stored));
}

// Boolean properties (type Boolean).
template <class T, class R>
TPropRow Bool(std::string_view name, R (T::*get)() const) {
  return {name, "Boolean", TTypeKind::tkBool, detail::OrdinalGetter(get), {}};
}
template <class T, class R, class A>
TPropRow Bool(std::string_view name, R (T::*get)() const, void (T::*set)(A)) {
  return {name, "Boolean", TTypeKind::tkBool, detail::OrdinalGetter(get), detail::OrdinalSetter(set)};
}
inline TPropRow Bool(std::string_view name, TStored stored) {
  return detail::StoredRow(name, "Boolean", TTypeKind::tkBool, std::move(stored));
}

// The 64-bit Tag.
template <class T, class A>
TPropRow Int64(std::string_view name, int64_t (T::*get)() const, void (T::*set)(A)) {
  return {name, "Int64", TTypeKind::tkInt64, detail::OrdinalGetter(get), detail::OrdinalSetter(set)};
}

// Long-string properties (AnsiString, TTranslateString).
template <class T, class R>
TPropRow Text(std::string_view name, std::string_view type, R (T::*get)() const) {
  return {name, type, TTypeKind::tkAString, detail::TextGetter(get), {}};
}
template <class T, class R, class A>
TPropRow Text(std::string_view name, std::string_view type, R (T::*get)() const, void (T::*set)(A)) {
  return {name, type, TTypeKind::tkAString, detail::TextGetter(get), detail::TextSetter(set)};
}
inline TPropRow Text(std::string_view name, std::string_view type, TStored stored) {
  return detail::StoredRow(name, type, TTypeKind::tkAString, std::move(stored));
}

// A string list that is the control's own (type TStrings); writing copies the
// given list's entries into it.
template <class T>
TPropRow List(std::string_view name, TStrings* (T::*get)()) {
  return {name, "TStrings", TTypeKind::tkClass,
          [get](TComponent& c) -> TValue { return static_cast<TObject*>((detail::As<T>(c).*get)()); },
          [get](TComponent& c, const TValue& v) {
            if (const auto* source = dynamic_cast<const TStrings*>(detail::ObjectOf(v)))
              (detail::As<T>(c).*get)()->Assign(*source);
          }};
}

// An object the control holds (its font, constraints, a form's icon, ...),
// identified by its address: a member of the control or of its parts.
template <class T, class Part>
TPropRow Object(std::string_view name, std::string_view type, Part T::*part) {
  TPropRead read;
  if constexpr (std::is_same_v<T, TControlParts>)
    read = [part](TComponent& c) -> TValue { return static_cast<TObject*>(&(detail::PartsOf(c).*part)); };
  else
    read = [part](TComponent& c) -> TValue { return static_cast<TObject*>(&(detail::As<T>(c).*part)); };
  return {name, type, TTypeKind::tkClass, std::move(read), {}};
}
// An object property that holds none (an action, a popup menu, ... the toolkit does not have).
TPropRow Object(std::string_view name, std::string_view type, std::nullptr_t);

// Enumerations and sets: their value names, read through a getter or stored.
// An enumeration is written by value name: a name that is not one of its
// type's (EnumValueNames) raises EUnknownEnumValue before the setter runs; a
// stored enumeration keeps any name of its type.
template <class T>
TPropRow Enum(std::string_view name, std::string_view type, std::string (T::*get)() const) {
  return {name, type, TTypeKind::tkEnumeration, detail::TextGetter(get), {}};
}
template <class T, class A>
TPropRow Enum(std::string_view name, std::string_view type, std::string (T::*get)() const, void (T::*set)(A)) {
  return {name, type, TTypeKind::tkEnumeration, detail::TextGetter(get),
          [type, set](TComponent& c, const TValue& v) {
            const std::string value = detail::TextOf(v);
            EnumOrdinal(type, value);
            (detail::As<T>(c).*set)(value);
          }};
}
inline TPropRow Enum(std::string_view name, std::string_view type, TStored stored) {
  return detail::StoredRow(name, type, TTypeKind::tkEnumeration, std::move(stored));
}
template <class T>
TPropRow Set(std::string_view name, std::string_view type, std::string (T::*get)() const) {
  return {name, type, TTypeKind::tkSet, detail::TextGetter(get), {}};
}
inline TPropRow Set(std::string_view name, std::string_view type, TStored stored) {
  return detail::StoredRow(name, type, TTypeKind::tkSet, std::move(stored));
}
// A character (type Char), as its code.
inline TPropRow Char(std::string_view name, TStored stored) {
  return detail::StoredRow(name, "Char", TTypeKind::tkChar, std::move(stored));
}
template <class T, class R, class A>
TPropRow Char(std::string_view name, R (T::*get)() const, void (T::*set)(A)) {
  return {name, "Char", TTypeKind::tkChar, detail::OrdinalGetter(get), detail::OrdinalSetter(set)};
}

}  // namespace prop
