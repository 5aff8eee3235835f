// Cutting a long value that a log line repeats, on a UTF-8 character boundary.
#include "util/LogValue.h"

#include <algorithm>

namespace {

// A UTF-8 continuation byte (10xxxxxx) never begins a character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of leading bytes of `value` (longer than the bound) that are kept:
// the bound, moved back to the first byte of the character that crosses it.
// A character has at most three continuation bytes; bytes that are no UTF-8
// at all are cut at the bound itself.
std::size_t KeptBytes(std::string_view value) {
  std::size_t cut = kLoggedValueBytes;
  while (cut > kLoggedValueBytes - 3 && IsContinuationByte(value[cut])) --cut;
  return IsContinuationByte(value[cut]) ? kLoggedValueBytes : cut;
}

}  // namespace

void AppendLoggedValue(std::string& line, std::string_view value) {
  if (value.size() <= kLoggedValueBytes) {
    line.append(value);
    return;
  }
  line.append(value.substr(0, KeptBytes(value)));
  line.append("... (").append(std::to_string(value.size())).append(" bytes)");
}

std::string LoggedValue(std::string_view prefix, std::string_view value) {
  std::string line;
  line.reserve(prefix.size() + std::min(value.size(), kLoggedValueBytes + 32));
  line.append(prefix);
  AppendLoggedValue(line, value);
  return line;
}
