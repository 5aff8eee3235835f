// The JSON-lines operations and the mapping of failures to error codes (see JsonOps.h).
#include "app/JsonOps.h"

#include "app/JsonErrors.h"
#include "protocol/PropertyAccess.h"

using wire::TJsonValue;

namespace {

const TJsonValue& Field(const TJsonValue& request, const char* name) {
  const TJsonValue* value = request.Find(name);
  if (!value) throw EJsonRequestError(json_code::kMissingField, std::string("Missing field: ") + name);
  return *value;
}

const std::string& StringField(const TJsonValue& request, const char* name) {
  const TJsonValue& value = Field(request, name);
  if (!value.IsString())
    throw EJsonRequestError(json_code::kWrongType,
                            std::string("Field ") + name + " must be a string, not " + wire::JsonKindName(value.Kind()));
  return value.AsString();
}

}  // namespace

TJsonValue TJsonOps::Features() {
  TJsonValue features = TJsonValue::EmptyArray();
  for (const char* feature : {"quit"}) features.Push(feature);
  return features;
}

TJsonValue TJsonOps::Run(const TJsonValue& request) {
  const std::string& op = StringField(request, "op");
  if (op == "quit") return TJsonValue::EmptyObject();
  throw EJsonRequestError(json_code::kUnknownOp, "Unknown op: " + op);
}

TJsonValue ErrorReply(const std::exception& failure) {
  TJsonValue error;
  if (const auto* request = dynamic_cast<const EJsonRequestError*>(&failure)) {
    error.Add("code", request->Code()).Add("message", request->Message());
    if (request->Prop) error.Add("prop", *request->Prop);
    if (request->Applied) {
      TJsonValue applied = TJsonValue::EmptyArray();
      for (const std::string& name : *request->Applied) applied.Push(name);
      error.Add("applied", std::move(applied));
    }
    return error;
  }
  const char* code = json_code::kRefused;
  if (dynamic_cast<const EReplyTooLarge*>(&failure)) code = json_code::kReplyTooLarge;
  error.Add("code", code).Add("message", failure.what());
  return error;
}
