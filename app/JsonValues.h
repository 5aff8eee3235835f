#pragma once
// Property values as JSON: integers as numbers within the property's
// storage range, booleans as true/false, texts as strings holding any
// character, characters as strings of one character (U+0000 to U+00FF, a
// Latin-1 byte), enumerations by their type's value names ("emPassword"),
// string lists (Items, Lines) as arrays of strings. The other kinds are not
// reached by JSON requests yet and are refused by name (Font, Parent).
#include <string>
#include <vector>

#include "protocol/wire/Json.h"
#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/TypInfo.h"

// The published property of that name of the class; raises
// EJsonRequestError UnknownProperty (with the names most like it).
const TPropInfo& FindJsonProperty(const TClassInfo& cls, const std::string& name);
// Raises EJsonRequestError (WrongType, OutOfRange, UnknownValue, Refused for a property
// that cannot be written) when the value cannot be written to the property;
// writes nothing.
void CheckJsonValue(const TPropInfo& prop, const wire::TJsonValue& value);
// Writes a value that CheckJsonValue accepted. The setter's own refusal is
// raised as it comes.
void WriteJsonValue(TComponent& target, const TPropInfo& prop, const wire::TJsonValue& value);
// The property's value as JSON; raises EJsonRequestError WrongType for the
// kinds not read yet.
wire::TJsonValue ReadJsonValue(TComponent& target, const TPropInfo& prop);
