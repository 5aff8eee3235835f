#pragma once
// The failure of one JSON request: its code (one of the names below, which
// clients test for), the message, and for a property step the property that
// failed and those applied before it. The JSON dispatch turns it, and the
// toolkit's own errors, into the request's error reply.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/runtime/Exceptions.h"

namespace json_code {
inline constexpr char kInvalidJson[] = "InvalidJson";
inline constexpr char kLineTooLong[] = "LineTooLong";
inline constexpr char kUnknownOp[] = "UnknownOp";
inline constexpr char kMissingField[] = "MissingField";
inline constexpr char kUnknownClass[] = "UnknownClass";
inline constexpr char kUnknownProperty[] = "UnknownProperty";
inline constexpr char kWrongType[] = "WrongType";
inline constexpr char kOutOfRange[] = "OutOfRange";
inline constexpr char kUnknownValue[] = "UnknownValue";
inline constexpr char kUnknownWidget[] = "UnknownWidget";
inline constexpr char kDuplicateName[] = "DuplicateName";
inline constexpr char kInvalidName[] = "InvalidName";
inline constexpr char kTooManyWidgets[] = "TooManyWidgets";
inline constexpr char kNotFocusable[] = "NotFocusable";
inline constexpr char kNotAContainer[] = "NotAContainer";
inline constexpr char kReplyTooLarge[] = "ReplyTooLarge";
inline constexpr char kRefused[] = "Refused";
}  // namespace json_code

class EJsonRequestError : public Exception {
 public:
  EJsonRequestError(std::string code, std::string message) : Exception(std::move(message)), code_(std::move(code)) {}
  const std::string& Code() const { return code_; }

  // The property the failure concerns, and those a set applied before it.
  std::optional<std::string> Prop;
  std::optional<std::vector<std::string>> Applied;

 private:
  std::string code_;
};
