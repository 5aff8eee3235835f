// Property values as JSON (see JsonValues.h).
#include "app/JsonValues.h"

#include <cmath>

#include "app/JsonErrors.h"
#include "protocol/wire/NearestNames.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/StringList.h"

using wire::TJsonValue;

namespace {

enum class TJsonKind { Integer, Boolean, Text, Character, Enumeration, List, None };

TJsonKind KindOf(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return TJsonKind::Integer;
    case TTypeKind::tkBool: return TJsonKind::Boolean;
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return TJsonKind::Text;
    case TTypeKind::tkChar: return TJsonKind::Character;
    case TTypeKind::tkEnumeration: return prop.ValueNames().empty() ? TJsonKind::None : TJsonKind::Enumeration;
    default: return HoldsStringList(prop) ? TJsonKind::List : TJsonKind::None;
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

// The integer a number stands for: integers as they are, doubles with no
// fraction; raises WrongType for a fraction, OutOfRange beyond the range.
int64_t IntegerOf(const TPropInfo& prop, const TJsonValue& value) {
  const TOrdRange range = OrdRangeOf(prop.OrdType);
  const auto outOfRange = [&] {
    EJsonRequestError error(json_code::kOutOfRange, prop.Name + " takes an integer from " + std::to_string(range.Min) +
                                                        " to " + std::to_string(range.Max));
    error.Prop = prop.Name;
    return error;
  };
  if (value.IsInteger()) {
    if (value.AsInteger() < range.Min || value.AsInteger() > range.Max) throw outOfRange();
    return value.AsInteger();
  }
  const double number = value.AsDouble();
  if (std::trunc(number) != number) WrongType(prop, TJsonKind::Integer, value);
  // (Beyond 2^62 no range of an integer property reaches, and the cast is safe.)
  if (number < static_cast<double>(range.Min) || number > static_cast<double>(range.Max) || std::fabs(number) > 0x1p62)
    throw outOfRange();
  return static_cast<int64_t>(number);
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

const TPropInfo& FindJsonProperty(const TClassInfo& cls, const std::string& name) {
  if (const TPropInfo* prop = GetPropInfo(cls, name)) return *prop;
  std::vector<std::string> names;
  for (const TPropInfo* prop : cls.Props) names.push_back(prop->Name);
  EJsonRequestError error(json_code::kUnknownProperty,
                          cls.ClassName + " has no property '" + name + "'" + wire::DidYouMean(name, names));
  error.Prop = name;
  throw error;
}

void CheckJsonValue(const TPropInfo& prop, const TJsonValue& value) {
  const TJsonKind kind = KindOf(prop);
  if (kind == TJsonKind::None) NotReached(prop);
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

void WriteJsonValue(TComponent& target, const TPropInfo& prop, const TJsonValue& value) {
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
    case TJsonKind::None: break;
  }
  NotReached(prop);
}
