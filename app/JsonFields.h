#pragma once
// The fields of a JSON request, checked in the words every operation uses: a
// missing field is MissingField ("Missing field: <field>"), one of another
// kind WrongType ("Field <field> must be <kind>, not <kind>").
#include <optional>
#include <string>

#include "protocol/wire/Json.h"

// The field `name` of the request; MissingField when absent.
const wire::TJsonValue& Field(const wire::TJsonValue& request, const char* name);
// Raises WrongType for the field `name`, which should be `expected` ("a string").
[[noreturn]] void FieldOfWrongType(const char* name, const char* expected, const wire::TJsonValue& value);
// The field `name` as a string; MissingField or WrongType otherwise.
const std::string& StringField(const wire::TJsonValue& request, const char* name);
// A field that may be left out: its string or boolean, nothing when absent,
// WrongType when of another kind.
std::optional<std::string> OptionalStringField(const wire::TJsonValue& request, const char* name);
std::optional<bool> OptionalBooleanField(const wire::TJsonValue& request, const char* name);
