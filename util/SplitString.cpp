#include "util/common.h"

int SplitString(std::string_view text, char separator, TStringList& list) {
  constexpr char kQuote = '"';
  list.Clear();
  std::string piece;
  bool quoted = false;
  for (char c : text) {
    // Quotes only switch the protection; they never reach a piece. When the
    // separator is the quote itself there is no protection and every quote separates.
    if (c == kQuote && separator != kQuote) {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      list.Add(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  list.Add(std::move(piece));
  return list.Count();
}
