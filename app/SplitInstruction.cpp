#include "app/SplitInstruction.h"

#include <string>

void SplitInstruction(std::string_view text, TStringList& list) {
  list.Clear();
  std::string token;
  bool quoted = false;
  bool braced = false;
  for (char c : text) {
    if (c == '"') {
      // Quotes protect spaces and stay in the token.
      token += c;
      quoted = !quoted;
    } else if (c == '{') {
      // Braces protect spaces and vanish; they do not nest, even between quotes.
      braced = true;
    } else if (c == '}') {
      braced = false;
    } else if (c == ' ' && !quoted && !braced) {
      list.Add(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  list.Add(std::move(token));
}
