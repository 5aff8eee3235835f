// A control's Font as a JSON object (see JsonFont.h).
#include "app/JsonFont.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "app/JsonErrors.h"
#include "app/JsonValues.h"
#include "protocol/wire/NearestNames.h"

using wire::TJsonValue;

namespace {

enum class TMember { Name, Size, Bold, Italic, Underline, Color };

// `Expected` is worded to follow "takes" in an error, as in "Font's bold takes true or false, not
// ...".
struct TMemberInfo {
  const char* Name;
  TMember Member;
  const char* Expected;
};

// In the order a read writes them.
const TMemberInfo kMembers[] = {
    {"name", TMember::Name, "a string"},
    {"size", TMember::Size, "an integer"},
    {"bold", TMember::Bold, "true or false"},
    {"italic", TMember::Italic, "true or false"},
    {"underline", TMember::Underline, "true or false"},
    {"color", TMember::Color, "an integer"},
};

// The comparison is exact, so "Size" does not find "size". The pointer is into the static table
// and stays good for the whole run.
const TMemberInfo* FindMember(const std::string& name) {
  for (const TMemberInfo& member : kMembers) {
    if (name == member.Name) return &member;
  }
  return nullptr;
}

// `prop` is the property that holds the font, not the member at fault; the member is named in the
// message alone.
EJsonRequestError Failure(const std::string& prop, const char* code, const std::string& message) {
  EJsonRequestError error(code, message);
  error.Prop = prop;
  return error;
}

// CheckJsonFont calls this for its range check and drops the result; WriteJsonFont calls it again
// for the number. With both going through the same bounds, 0 to kMaxFontSize, the cast to int in
// the write loses nothing.
int64_t SizeOf(const std::string& prop, const TMemberInfo& member, const TJsonValue& value) {
  return JsonInteger(value, 0, kMaxFontSize, prop + "'s " + member.Name, prop);
}

// A colour as Color takes it: a TColor, any 32-bit integer.
int64_t ColorOf(const std::string& prop, const TMemberInfo& member, const TJsonValue& value) {
  return JsonInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     prop + "'s " + member.Name, prop);
}

}  // namespace

// Throws at the first member that does not fit and touches no font, so the caller can check a
// whole request before it writes any of it. An empty object passes, and writing it then changes
// nothing.
void CheckJsonFont(const std::string& prop, const TJsonValue& value) {
  if (!value.IsObject()) {
    throw Failure(prop, json_code::kWrongType,
                  prop + " takes an object of name, size, bold, italic, underline and color, not " +
                      wire::JsonKindName(value.Kind()));
  }
  // The known names are gathered for the hint that DidYouMean adds to the error for an unknown
  // member.
  std::vector<std::string> names;
  for (const TMemberInfo& member : kMembers) names.push_back(member.Name);
  for (const auto& [name, item] : value.AsObject()) {
    const TMemberInfo* member = FindMember(name);
    if (!member) {
      throw Failure(prop, json_code::kUnknownProperty,
                    prop + " has no member '" + name + "'" + wire::DidYouMean(name, names));
    }
    // This settles the JSON kind only. A number passes here whatever its value; its range is
    // checked below, once the kind is known to be right.
    bool fits = false;
    switch (member->Member) {
      case TMember::Name: fits = item.IsString(); break;
      case TMember::Size:
      case TMember::Color: fits = item.IsNumber(); break;
      case TMember::Bold:
      case TMember::Italic:
      case TMember::Underline: fits = item.IsBoolean(); break;
    }
    if (!fits) {
      throw Failure(prop, json_code::kWrongType,
                    prop + "'s " + name + " takes " + member->Expected + ", not " + wire::JsonKindName(item.Kind()));
    }
    // Called for the exception alone: a size of 1001 is refused here, before any member has been
    // written.
    if (member->Member == TMember::Size) SizeOf(prop, *member, item);
    if (member->Member == TMember::Color) ColorOf(prop, *member, item);
  }
}

// `value` must have passed CheckJsonFont: the result of FindMember is dereferenced without a null
// test, and the As... calls rely on the kinds checked there. Members are set one by one in the
// order of the object, and those it leaves out are not touched. "Font" below only words an error
// of the number conversion.
void WriteJsonFont(TFont& font, const TJsonValue& value) {
  for (const auto& [name, item] : value.AsObject()) {
    const TMemberInfo& member = *FindMember(name);
    switch (member.Member) {
      case TMember::Name: font.SetName(item.AsString()); break;
      case TMember::Size: font.SetSize(static_cast<int>(SizeOf("Font", member, item))); break;
      case TMember::Bold: font.SetBold(item.AsBoolean()); break;
      case TMember::Italic: font.SetItalic(item.AsBoolean()); break;
      case TMember::Underline: font.SetUnderline(item.AsBoolean()); break;
      case TMember::Color: font.SetColor(static_cast<int32_t>(ColorOf("Font", member, item))); break;
    }
  }
}

TJsonValue ReadJsonFont(const TFont& font) {
  TJsonValue object;
  object.Add("name", font.Name())
      .Add("size", font.Size())
      .Add("bold", font.Bold())
      .Add("italic", font.Italic())
      .Add("underline", font.Underline())
      .Add("color", font.Color());
  return object;
}
