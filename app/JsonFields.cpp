// The checked fields of a JSON request (see JsonFields.h).
#include "app/JsonFields.h"

#include "app/JsonErrors.h"

using wire::TJsonValue;

// The reference points into `request`, so it is good only while the request lives and is not
// changed.
const TJsonValue& Field(const TJsonValue& request, const char* name) {
  const TJsonValue* value = request.Find(name);
  if (!value) throw EJsonRequestError(json_code::kMissingField, std::string("Missing field: ") + name);
  return *value;
}

// Throws on every path, which lets callers write the kind check as one line and use the value
// right after it.
void FieldOfWrongType(const char* name, const char* expected, const TJsonValue& value) {
  throw EJsonRequestError(json_code::kWrongType, std::string("Field ") + name + " must be " + expected + ", not " +
                                                     wire::JsonKindName(value.Kind()));
}

const std::string& StringField(const TJsonValue& request, const char* name) {
  const TJsonValue& value = Field(request, name);
  if (!value.IsString()) FieldOfWrongType(name, "a string", value);
  return value.AsString();
}

// Absence is settled before StringField runs, because StringField would raise MissingField for it.
// A field that is there but of another kind still raises WrongType. The string is copied into the
// result, unlike StringField's reference into the request.
std::optional<std::string> OptionalStringField(const TJsonValue& request, const char* name) {
  if (!request.Find(name)) return std::nullopt;
  return StringField(request, name);
}

std::optional<bool> OptionalBooleanField(const TJsonValue& request, const char* name) {
  const TJsonValue* value = request.Find(name);
  if (!value) return std::nullopt;
  if (!value->IsBoolean()) FieldOfWrongType(name, "a boolean", *value);
  return value->AsBoolean();
}
