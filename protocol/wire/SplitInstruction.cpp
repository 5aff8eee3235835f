// The instruction splitter.
#include "protocol/wire/SplitInstruction.h"

void SplitInstruction(std::string_view text, std::vector<std::string>& tokens) {
  tokens.clear();
  tokens.reserve(3);
  // Tokens are taken from the text in runs between braces and blanks: a
  // token without braces is copied once, at its size.
  std::string token;  // the runs so far of a token that braces cut up
  size_t runStart = 0;
  bool quoted = false;
  bool braced = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      // Quotes protect spaces and stay in the token.
      quoted = !quoted;
    } else if (c == '{' || c == '}') {
      // Braces protect spaces and vanish; they do not nest, even between quotes.
      token.append(text.substr(runStart, at - runStart));
      runStart = at + 1;
      braced = c == '{';
    } else if (c == ' ' && !quoted && !braced) {
      if (token.empty()) {
        tokens.emplace_back(text.substr(runStart, at - runStart));
      } else {
        token.append(text.substr(runStart, at - runStart));
        tokens.push_back(std::move(token));
        token = std::string();
      }
      runStart = at + 1;
    }
  }
  token.append(text.substr(runStart));
  tokens.push_back(std::move(token));
}
