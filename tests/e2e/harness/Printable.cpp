/*
 * Builds a quoted, escaped rendering of a byte string, passing either the whole text or only its
 * head and tail through AppendEscaped.
 */
#include "harness/Printable.h"

#include <cstdio>

namespace e2e {

namespace {

constexpr std::size_t kShownHead = 400;
constexpr std::size_t kShownTail = 100;

void AppendEscaped(std::string& out, std::string_view bytes) {
  // Unsigned, so that bytes from 0x80 up don't turn negative and print as more than two hex
  // digits.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        }
    }
  }
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string out = "\"";
  // Up to 500 bytes are shown whole; 501 bytes give 400, "(1 bytes)" and the last 100. Lengths
  // count input bytes, not escaped characters.
  if (bytes.size() <= kShownHead + kShownTail) {
    AppendEscaped(out, bytes);
  } else {
    AppendEscaped(out, bytes.substr(0, kShownHead));
    out += "\"...(" + std::to_string(bytes.size() - kShownHead - kShownTail) + " bytes)...\"";
    AppendEscaped(out, bytes.substr(bytes.size() - kShownTail));
  }
  out += "\"";
  return out;
}

}  // namespace e2e
