/*
 * Turns ParseInteger's empty result into an exception, so callers need no check.
 */
#include "protocol/StrToInt.h"

#include <string>

#include "protocol/wire/Integer.h"
#include "toolkit/runtime/Exceptions.h"

int32_t StrToInt(std::string_view text) {
  const std::optional<TInteger> number = ParseInteger(text);
  if (!number) throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
  // Wider values wrap without an error: 4294967295 returns -1.
  return number->Low32();
}
