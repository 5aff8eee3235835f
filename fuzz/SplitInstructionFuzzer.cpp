// Fuzzes the instruction tokenizer and checks every split against a second,
// independently written model of the grammar:
//  - the tokens are the text with braces dropped, cut at the spaces that are
//    neither between double quotes nor inside a braced stretch;
//  - joining the tokens with single spaces gives back the text without its braces;
//  - no token holds a brace; double quotes are kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/SplitInstruction.h"

namespace {

// The model: first mark which spaces separate, then cut there.
std::vector<std::string> ModelTokens(std::string_view text) {
  std::vector<bool> separates(text.size(), false);
  bool quoted = false, braced = false;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': quoted = !quoted; break;
      case '{': braced = true; break;
      case '}': braced = false; break;
      case ' ': separates[i] = !quoted && !braced; break;
      default: break;
    }
  }
  std::vector<std::string> tokens(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (separates[i])
      tokens.emplace_back();
    else if (text[i] != '{' && text[i] != '}')
      tokens.back() += text[i];
  }
  return tokens;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "SplitInstruction: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> tokens{"left over from an earlier use"};  // the split must clear it
  SplitInstruction(text, tokens);

  if (tokens != ModelTokens(text)) Fail("tokens differ from the model");

  std::string joined, unbraced;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += tokens[i];
    if (tokens[i].find_first_of("{}") != std::string::npos) Fail("a token holds a brace");
  }
  for (char c : text)
    if (c != '{' && c != '}') unbraced += c;
  if (joined != unbraced) Fail("joined tokens are not the text without braces");
  return 0;
}
