// Property values as JSON (see JsonValues.h).
#include "app/JsonValues.h"

#include <cmath>

#include "app/JsonErrors.h"
#include "app/JsonFont.h"
#include "protocol/wire/NearestNames.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Controls.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/StringList.h"

using wire::TJsonValue;

namespace {

enum class TJsonKind { Integer, Boolean, Text, Character, Enumeration, List, Font, Parent, None };

// A widget's parent for JSON requests: not published, so neither the text
// protocol nor the property listing sees it.
const TPropInfo& ParentProperty() {
  static const TPropInfo parent = [] {
    TPropInfo info;
    info.Name = "Parent";
    info.TypeName = "TWinControl";
    info.Kind = TTypeKind::tkClass;
    info.ValueClass = "TWinControl";
    return info;
  }();
  return parent;
}

// The classes of created widgets have a Parent; the window has none.
bool HasParentProperty(const TClassInfo& cls) { return cls.IsControl && !cls.InheritsFrom("TForm"); }

TJsonKind KindOf(const TPropInfo& prop) {
  if (&prop == &ParentProperty()) return TJsonKind::Parent;
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return TJsonKind::Integer;
    case TTypeKind::tkBool: return TJsonKind::Boolean;
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return TJsonKind::Text;
    case TTypeKind::tkChar: return TJsonKind::Character;
    case TTypeKind::tkEnumeration: return prop.ValueNames().empty() ? TJsonKind::None : TJsonKind::Enumeration;
    case TTypeKind::tkClass:
      if (HoldsStringList(prop)) return TJsonKind::List;
      return prop.ValueClass == "TFont" ? TJsonKind::Font : TJsonKind::None;
    default: return TJsonKind::None;
  }
}

const char* Expected(TJsonKind kind) {
  switch (kind) {
    case TJsonKind::Integer: return "an integer";
    case TJsonKind::Boolean: return "true or false";
    case TJsonKind::Text: return "a string";
    case TJsonKind::Character: return "a string of one character";
    case TJsonKind::Enumeration: return "one of its type's value names";
    case TJsonKind::List: return "an array of strings";
    case TJsonKind::Font: return "an object";
    case TJsonKind::Parent: return "the name of a group box or of the window";
    case TJsonKind::None: break;
  }
  return "nothing";
}

[[noreturn]] void WrongType(const TPropInfo& prop, TJsonKind kind, const TJsonValue& value) {
  EJsonRequestError error(json_code::kWrongType, prop.Name + " takes " + Expected(kind) + ", not " +
                                                     wire::JsonKindName(value.Kind()));
  error.Prop = prop.Name;
  throw error;
}

[[noreturn]] void NotReached(const TPropInfo& prop) {
  EJsonRequestError error(json_code::kWrongType,
                          prop.Name + " is of type " + prop.TypeName + ", which JSON requests do not reach yet");
  error.Prop = prop.Name;
  throw error;
}

// The integer a number stands for, within the property's range.
int64_t IntegerOf(const TPropInfo& prop, const TJsonValue& value) {
  const TOrdRange range = OrdRangeOf(prop.OrdType);
  return JsonInteger(value, range.Min, range.Max, prop.Name, prop.Name);
}

// The group box or window a Parent's name names; raises UnknownWidget or
// NotAContainer.
TControl& ParentNamed(const TPropInfo& prop, const std::string& name, const TJsonWidgetLookup& widgets) {
  TComponent* found = widgets ? widgets(name) : nullptr;
  if (!found) {
    EJsonRequestError error(json_code::kUnknownWidget, "No widget named '" + name + "'");
    error.Prop = prop.Name;
    throw error;
  }
  auto* container = dynamic_cast<TControl*>(found);
  if (!container || !container->HoldsControls()) {
    EJsonRequestError error(json_code::kNotAContainer,
                            "\"" + name + "\" cannot hold controls: only a group box or the main window can");
    error.Prop = prop.Name;
    throw error;
  }
  return *container;
}

// A character property holds one byte, a Latin-1 code (U+0000 to U+00FF).
// The code of a string of one character (valid UTF-8, as every string read
// is), or -1 when the string holds no character or more than one.
int32_t OneCharacter(const std::string& text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return -1;
  int32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return code;
}

std::string CharacterText(int64_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

}  // namespace

int64_t JsonInteger(const TJsonValue& value, int64_t min, int64_t max, const std::string& what,
                    const std::string& prop) {
  const auto failure = [&](const char* code, const std::string& message) {
    EJsonRequestError error(code, what + message);
    error.Prop = prop;
    return error;
  };
  const auto outOfRange = [&] {
    return failure(json_code::kOutOfRange, " takes an integer from " + std::to_string(min) + " to " + std::to_string(max));
  };
  if (!value.IsNumber()) throw failure(json_code::kWrongType, std::string(" takes an integer, not ") + wire::JsonKindName(value.Kind()));
  if (value.IsInteger()) {
    if (value.AsInteger() < min || value.AsInteger() > max) throw outOfRange();
    return value.AsInteger();
  }
  const double number = value.AsDouble();
  if (std::trunc(number) != number)
    throw failure(json_code::kWrongType, std::string(" takes an integer, not ") + wire::JsonKindName(value.Kind()));
  // (Beyond 2^62 no range of an integer property reaches, and the cast is safe.)
  if (number < static_cast<double>(min) || number > static_cast<double>(max) || std::fabs(number) > 0x1p62)
    throw outOfRange();
  return static_cast<int64_t>(number);
}

const TPropInfo& FindJsonProperty(const TClassInfo& cls, const std::string& name) {
  if (const TPropInfo* prop = GetPropInfo(cls, name)) return *prop;
  const bool hasParent = HasParentProperty(cls);
  if (hasParent && UpperAscii(name) == "PARENT") return ParentProperty();
  std::vector<std::string> names;
  for (const TPropInfo* prop : cls.Props) names.push_back(prop->Name);
  if (hasParent) names.push_back(ParentProperty().Name);
  EJsonRequestError error(json_code::kUnknownProperty,
                          cls.ClassName + " has no property '" + name + "'" + wire::DidYouMean(name, names));
  error.Prop = name;
  throw error;
}

void CheckJsonValue(const TPropInfo& prop, const TJsonValue& value, const TJsonWidgetLookup& widgets) {
  const TJsonKind kind = KindOf(prop);
  if (kind == TJsonKind::None) NotReached(prop);
  // A font is written member by member, a parent by the control itself.
  if (kind == TJsonKind::Font) {
    CheckJsonFont(prop.Name, value);
    return;
  }
  if (kind == TJsonKind::Parent) {
    if (!value.IsString()) WrongType(prop, kind, value);
    ParentNamed(prop, value.AsString(), widgets);
    return;
  }
  if (!prop.Write) {
    EJsonRequestError error(json_code::kRefused, prop.Name + " cannot be written");
    error.Prop = prop.Name;
    throw error;
  }
  switch (kind) {
    case TJsonKind::Integer:
      if (!value.IsNumber()) WrongType(prop, kind, value);
      IntegerOf(prop, value);
      return;
    case TJsonKind::Font:
    case TJsonKind::Parent:
    case TJsonKind::Boolean:
      if (!value.IsBoolean()) WrongType(prop, kind, value);
      return;
    case TJsonKind::Text:
      if (!value.IsString()) WrongType(prop, kind, value);
      return;
    case TJsonKind::Character: {
      if (!value.IsString() || OneCharacter(value.AsString()) < 0) WrongType(prop, kind, value);
      if (OneCharacter(value.AsString()) <= 0xFF) return;
      EJsonRequestError error(json_code::kOutOfRange, prop.Name + " takes one character from U+0000 to U+00FF");
      error.Prop = prop.Name;
      throw error;
    }
    case TJsonKind::Enumeration: {
      if (!value.IsString()) WrongType(prop, kind, value);
      if (GetEnumValue(prop.TypeName, value.AsString()) >= 0) return;
      std::vector<std::string> names(prop.ValueNames().begin(), prop.ValueNames().end());
      EJsonRequestError error(json_code::kUnknownValue, prop.TypeName + " has no value '" + value.AsString() + "'" +
                                                            wire::DidYouMean(value.AsString(), names));
      error.Prop = prop.Name;
      throw error;
    }
    case TJsonKind::List:
      if (!value.IsArray()) WrongType(prop, kind, value);
      for (const TJsonValue& item : value.AsArray()) {
        if (!item.IsString()) {
          EJsonRequestError error(json_code::kWrongType, prop.Name + " takes an array of strings, not one holding " +
                                                             wire::JsonKindName(item.Kind()));
          error.Prop = prop.Name;
          throw error;
        }
      }
      return;
    case TJsonKind::None: return;
  }
}

void WriteJsonValue(TComponent& target, const TPropInfo& prop, const TJsonValue& value,
                    const TJsonWidgetLookup& widgets) {
  switch (KindOf(prop)) {
    case TJsonKind::Integer: SetOrdProp(target, prop, IntegerOf(prop, value)); return;
    case TJsonKind::Boolean: SetOrdProp(target, prop, value.AsBoolean() ? 1 : 0); return;
    case TJsonKind::Text: SetStrProp(target, prop, value.AsString()); return;
    case TJsonKind::Character: SetOrdProp(target, prop, OneCharacter(value.AsString())); return;
    case TJsonKind::Enumeration: SetEnumProp(target, prop, value.AsString()); return;
    case TJsonKind::List: {
      // A list of the step's own, which the property's setter copies.
      TStringList list;
      for (const TJsonValue& item : value.AsArray()) list.Add(item.AsString());
      SetObjectProp(target, prop, &list);
      return;
    }
    case TJsonKind::Font:
      if (auto* font = dynamic_cast<TFont*>(GetObjectProp(target, prop))) WriteJsonFont(*font, value);
      return;
    case TJsonKind::Parent:
      // The setter refuses the control itself and one of its children.
      dynamic_cast<TControl&>(target).SetParentComponent(&ParentNamed(prop, value.AsString(), widgets));
      return;
    case TJsonKind::None: NotReached(prop);
  }
}

TJsonValue ReadJsonValue(TComponent& target, const TPropInfo& prop) {
  switch (KindOf(prop)) {
    case TJsonKind::Integer: return TJsonValue(GetOrdProp(target, prop));
    case TJsonKind::Boolean: return TJsonValue(GetOrdProp(target, prop) != 0);
    case TJsonKind::Text: return TJsonValue(GetStrProp(target, prop));
    case TJsonKind::Character: return TJsonValue(CharacterText(GetOrdProp(target, prop) & 0xFF));
    case TJsonKind::Enumeration: return TJsonValue(GetEnumProp(target, prop));
    case TJsonKind::List: {
      TJsonValue items = TJsonValue::EmptyArray();
      if (auto* list = dynamic_cast<TStrings*>(GetObjectProp(target, prop))) {
        for (int i = 0; i < list->Count(); ++i) items.Push(list->Get(i));
      }
      return items;
    }
    case TJsonKind::Font:
      if (auto* font = dynamic_cast<TFont*>(GetObjectProp(target, prop))) return ReadJsonFont(*font);
      return TJsonValue();
    case TJsonKind::Parent: {
      const TControl* parent = dynamic_cast<TControl&>(target).Parent();
      return parent ? TJsonValue(parent->Name()) : TJsonValue();
    }
    case TJsonKind::None: break;
  }
  NotReached(prop);
}
