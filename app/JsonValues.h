#pragma once
// Property values as JSON: integers as numbers within the property's
// storage range, booleans as true/false, texts as strings holding any
// character, characters as strings of one character (U+0000 to U+00FF, a
// Latin-1 byte), enumerations by their type's value names ("emPassword"),
// string lists (Items, Lines) as arrays of strings, a Font as an object
// (JsonFont.h), and a widget's Parent by the name of the group box or window
// that holds it. The other kinds are not reached by JSON requests and are
// refused by name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/wire/Json.h"
#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/TypInfo.h"

// The window or created widget a name names, or nullptr: what a Parent's
// name is looked up in.
using TJsonWidgetLookup = std::function<TComponent*(const std::string& name)>;

// The published property of that name of the class, or a widget class's
// Parent (which is not published: the text protocol does not reach it);
// raises EJsonRequestError UnknownProperty (with the names most like it).
const TPropInfo& FindJsonProperty(const TClassInfo& cls, const std::string& name);
// Raises EJsonRequestError (WrongType, OutOfRange, UnknownValue, UnknownWidget
// and NotAContainer for a Parent, Refused for a property that cannot be
// written) when the value cannot be written to the property; writes nothing.
void CheckJsonValue(const TPropInfo& prop, const wire::TJsonValue& value, const TJsonWidgetLookup& widgets);
// Writes a value that CheckJsonValue accepted. The setter's own refusal is
// raised as it comes.
void WriteJsonValue(TComponent& target, const TPropInfo& prop, const wire::TJsonValue& value,
                    const TJsonWidgetLookup& widgets);
// The property's value as JSON; raises EJsonRequestError WrongType for the
// kinds not read yet.
wire::TJsonValue ReadJsonValue(TComponent& target, const TPropInfo& prop);

// The integer a JSON number stands for, from `min` to `max`: an integer as
// it is, a number without fraction as its integer. Raises EJsonRequestError
// for `prop`: WrongType "<what> takes an integer, not ..." for a fraction or
// another kind, OutOfRange "<what> takes an integer from <min> to <max>".
int64_t JsonInteger(const wire::TJsonValue& value, int64_t min, int64_t max, const std::string& what,
                    const std::string& prop);
