// Fuzzes the JSON reader and writer.
//  - Reading any bytes either fails with an offset inside the text or gives
//    a value; writing that value gives valid UTF-8 that reads back as the
//    same value and writes again as the same text (parse, write, parse).
//  - The same bytes as a string value: writing gives valid UTF-8 that reads
//    back as a string, equal to the input where the input was valid UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/wire/Json.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "Json: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  wire::TJsonValue value;
  wire::TJsonParseError error;
  if (wire::ParseJson(text, value, error)) {
    const std::string written = wire::WriteJson(value);
    if (!wire::IsValidUtf8(written)) Fail("written text is no valid UTF-8");
    wire::TJsonValue again;
    if (!wire::ParseJson(written, again, error)) Fail("written text does not read back");
    if (!(again == value)) Fail("written text reads back as another value");
    if (wire::WriteJson(again) != written) Fail("second writing differs from the first");
  } else if (error.Offset > size || error.Message.empty()) {
    Fail("a rejection without a message or with an offset beyond the text");
  }

  const std::string asString = wire::WriteJson(wire::TJsonValue(text));
  if (!wire::IsValidUtf8(asString)) Fail("a string written is no valid UTF-8");
  wire::TJsonValue readBack;
  if (!wire::ParseJson(asString, readBack, error) || !readBack.IsString()) Fail("a string written does not read back");
  if (wire::IsValidUtf8(text) != (readBack.AsString() == text)) Fail("valid UTF-8 changed, or invalid UTF-8 kept");
  return 0;
}
