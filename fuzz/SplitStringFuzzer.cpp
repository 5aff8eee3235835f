// Fuzzes the list split with each separator the property step uses (comma,
// equals sign, full stop) and checks every split:
//  - the count returned equals the list's count, and is one more than the
//    number of separators outside double quotes;
//  - no piece holds a double quote;
//  - joining the pieces with the separator gives back the text without its
//    double quotes (separators between quotes stay in their piece);
//  - the pieces equal those of an independently written model.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/SplitString.h"

namespace {

std::vector<std::string> ModelPieces(std::string_view text, char separator) {
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    else if (c == separator && !quoted)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

[[noreturn]] void Fail(char separator, const char* what) {
  std::fprintf(stderr, "SplitString with '%c': %s\n", separator, what);
  std::abort();
}

void Check(std::string_view text, char separator) {
  std::vector<std::string> pieces{"left over", "from an earlier use"};
  const int count = SplitString(text, separator, pieces);

  if (count != static_cast<int>(pieces.size())) Fail(separator, "returned count differs from the list's count");
  size_t outside = 0;
  bool quoted = false;
  std::string unquoted;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == separator && !quoted) ++outside;
    unquoted += c;
  }
  if (static_cast<size_t>(count) != outside + 1) Fail(separator, "count is not separators + 1");

  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
    if (pieces[i].find('"') != std::string::npos) Fail(separator, "a piece holds a double quote");
  }
  if (joined != unquoted) Fail(separator, "joined pieces are not the text without quotes");
  if (pieces != ModelPieces(text, separator)) Fail(separator, "pieces differ from the model");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (char separator : {',', '=', '.'}) Check(text, separator);
  return 0;
}
