#pragma once
// The property step of create, set and get: the property token is split at
// commas into items and each item writes or reads one published property of
// the target by name (integer, boolean and string kinds directly, string
// lists through Name.CommaText). Errors (conversion, unknown property, a
// refused value) are raised to the caller and end the instruction.
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/StringList.h"

enum class TStepResult { Completed, Abandoned };

// The most bytes a get reply may hold before its CR LF, counted as sent (the
// items encoded as comma-text). Without a bound, a short instruction that
// names a long property many times would build a reply, and a log, of
// gigabytes.
constexpr size_t kMaxReplySize = 16 * 1024 * 1024;

// A get whose reply would pass kMaxReplySize.
class EReplyTooLarge : public Exception {
 public:
  EReplyTooLarge();
};

// create/set: applies "name=value" items in order. A Name.CommaText value is
// decoded into a list of the step's own, which the property's setter copies.
TStepResult ApplyPropertyList(TComponent& target, std::string_view token);
// get: the reply text (comma-text of the name=value items, no line end), or
// nullopt when abandoned. Raises EReplyTooLarge, before the item that would
// pass the bound is kept or logged as read.
std::optional<std::string> ReadPropertyList(TComponent& target, std::string_view token);
