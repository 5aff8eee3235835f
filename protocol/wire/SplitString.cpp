// The text splitter.
#include "protocol/wire/SplitString.h"

#include <algorithm>

int SplitString(std::string_view text, char separator, std::vector<std::string>& pieces) {
  constexpr char kQuote = '"';
  pieces.clear();
  pieces.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1);
  // Pieces are taken from the text in runs between quotes and separators: a
  // piece without quotes is copied once, at its size.
  std::string piece;  // the runs so far of a piece that quotes cut up
  size_t runStart = 0;
  bool quoted = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    // Quotes only switch the protection; they never reach a piece. When the
    // separator is the quote itself there is no protection and every quote separates.
    if (c == kQuote && separator != kQuote) {
      piece.append(text.substr(runStart, at - runStart));
      runStart = at + 1;
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      if (piece.empty()) {
        pieces.emplace_back(text.substr(runStart, at - runStart));
      } else {
        piece.append(text.substr(runStart, at - runStart));
        pieces.push_back(std::move(piece));
        piece = std::string();
      }
      runStart = at + 1;
    }
  }
  piece.append(text.substr(runStart));
  pieces.push_back(std::move(piece));
  return static_cast<int>(pieces.size());
}
