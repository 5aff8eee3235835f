// Fuzzes the text-to-integer conversion against a model written here from
// the accepted syntax (leading blanks and tabs, optional sign, optional base
// prefix, digits of that base; base 10 within the signed 64-bit range, other
// bases within 64 unsigned bits; a NUL after a digit ends the value; at most
// 255 characters; the result is the low 32 bits, taken as signed).
//  - The input as a text: accepted exactly when the model accepts it, with
//    the model's value; a rejection is an EConvertError with the message
//    "<value in double quotes> is an invalid integer" and nothing else.
//  - A number made from the input, written in a base, prefix, sign and
//    padding chosen by the input: always accepted, with its low 32 bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/StrToInt.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

using u128 = unsigned __int128;

int DigitOf(char c, int base) {
  static const std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const size_t d = kDigits.find(lower);
  return (d != std::string_view::npos && static_cast<int>(d) < base) ? static_cast<int>(d) : -1;
}

std::optional<int32_t> Model(std::string_view s) {
  if (s.empty() || s.size() > 255) return std::nullopt;
  size_t i = s.find_first_not_of(std::string_view(" \t", 2));
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  std::string_view rest = s.substr(i);
  int base = 10;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  } else if (!rest.empty() && std::string_view("$xX").find(rest[0]) != std::string_view::npos) {
    base = 16;
    rest.remove_prefix(1);
  } else if (rest.starts_with("%")) {
    base = 2;
    rest.remove_prefix(1);
  } else if (rest.starts_with("&")) {
    base = 8;
    rest.remove_prefix(1);
  }
  const size_t nul = rest.find('\0');
  if (nul != std::string_view::npos) rest = rest.substr(0, nul);  // a NUL first leaves no digits
  if (rest.empty()) return std::nullopt;

  const u128 cap = base != 10 ? u128(UINT64_MAX) : negative ? u128(1) << 63 : (u128(1) << 63) - 1;
  u128 magnitude = 0;
  for (char c : rest) {
    const int d = DigitOf(c, base);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * base + d;
    if (magnitude > cap) return std::nullopt;
  }
  uint64_t value = static_cast<uint64_t>(magnitude);
  if (negative) value = 0 - value;
  return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFu));
}

[[noreturn]] void Fail(std::string_view text, const char* what) {
  std::fprintf(stderr, "StrToInt(\"%.*s\", %zu bytes): %s\n", static_cast<int>(text.size()), text.data(),
               text.size(), what);
  std::abort();
}

std::optional<int32_t> Convert(std::string_view text) {
  try {
    return StrToInt(text);
  } catch (const EConvertError& e) {
    if (e.Message() != "\"" + std::string(text) + "\" is an invalid integer") Fail(text, "wrong error message");
    return std::nullopt;
  }
}

// An accepted spelling of a 64-bit number.
void CheckWritten(FuzzedDataProvider& provider) {
  const uint64_t bits = provider.ConsumeIntegral<uint64_t>();
  static const char* const kPrefixes[] = {"", "$", "x", "X", "0x", "0X", "%", "&"};
  const int p = provider.ConsumeIntegralInRange<int>(0, 7);
  const int base = p == 0 ? 10 : p == 6 ? 2 : p == 7 ? 8 : 16;
  const bool negative = provider.ConsumeBool();
  const bool plus = provider.ConsumeBool();
  const bool upper = provider.ConsumeBool();
  const int padding = provider.ConsumeIntegralInRange<int>(0, 8);
  const int zeros = provider.ConsumeIntegralInRange<int>(0, 8);
  const bool nulTail = provider.ConsumeBool();

  // Base 10 writes the magnitude of a signed number; other bases any 64 bits.
  uint64_t magnitude = bits;
  if (base == 10) {
    const int64_t v = static_cast<int64_t>(bits);
    magnitude = v < 0 ? 0 - bits : bits;
  }
  std::string digits;
  do {
    const char* table = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    digits.insert(digits.begin(), table[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);

  bool minus = negative;
  if (base == 10) minus = static_cast<int64_t>(bits) < 0;
  std::string text;
  for (int i = 0; i < padding; ++i) text += (i % 2) ? '\t' : ' ';
  if (minus)
    text += '-';
  else if (plus)
    text += '+';
  text += kPrefixes[p];
  text += std::string(static_cast<size_t>(zeros), '0');
  text += digits;
  if (nulTail) text += std::string("\0 trailing junk", 15);

  uint64_t expected = bits;
  if (base != 10 && minus) expected = 0 - bits;
  const int32_t want = static_cast<int32_t>(static_cast<uint32_t>(expected & 0xFFFFFFFFu));
  const std::optional<int32_t> got = Convert(text);
  if (!got) Fail(text, "a well-formed number was rejected");
  if (*got != want) Fail(text, "a well-formed number gave the wrong value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> got = Convert(text);
  const std::optional<int32_t> want = Model(text);
  if (got.has_value() != want.has_value()) Fail(text, want ? "rejected a valid value" : "accepted an invalid value");
  if (got && *got != *want) Fail(text, "value differs from the model");

  FuzzedDataProvider provider(data, size);
  CheckWritten(provider);
  return 0;
}
