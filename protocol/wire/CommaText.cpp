// Comma-text encoding and decoding.
#include "protocol/wire/CommaText.h"

namespace {

constexpr char kDelimiter = ',';
constexpr char kQuote = '"';

// Bytes 0..32 count as white space: the blank and every C0 control character.
bool IsWhiteSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// A character that forces the item to be quoted when encoding.
bool IsBreakChar(char c) { return IsWhiteSpace(c) || c == kQuote || c == kDelimiter; }

bool NeedsQuoting(std::string_view item) {
  for (char c : item)
    if (IsBreakChar(c)) return true;
  return false;
}

// Appends quote + text with every quote doubled + quote to `out`, copying
// the runs between quotes whole.
void AppendQuoted(std::string& out, std::string_view text, char quote) {
  out += quote;
  size_t from = 0;
  for (size_t at = text.find(quote); at != std::string_view::npos; at = text.find(quote, from)) {
    out.append(text, from, at + 1 - from);
    out += quote;
    from = at + 1;
  }
  out.append(text, from, std::string_view::npos);
  out += quote;
}

void AppendItem(std::string& out, std::string_view item) {
  if (NeedsQuoting(item))
    AppendQuoted(out, item, kQuote);
  else
    out.append(item);
}

}  // namespace

std::string QuoteString(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text, quote);
  return out;
}

size_t CommaTextItemSize(std::string_view item) {
  if (!NeedsQuoting(item)) return item.size();
  size_t quotes = 0;
  for (char c : item)
    if (c == kQuote) ++quotes;
  return item.size() + quotes + 2;
}

std::string GetCommaText(const std::vector<std::string>& items) {
  std::string result;
  // Room for all of them at once.
  const size_t count = items.size();
  size_t size = count;
  for (const std::string& item : items) size += item.size() + 2;
  result.reserve(size);
  for (size_t i = 0; i < count; ++i) {
    AppendItem(result, items[i]);
    if (i + 1 < count) result += kDelimiter;
  }
  // A lone empty item would otherwise vanish: "" keeps it apart from an empty list.
  if (result.empty() && count == 1) result.assign(2, kQuote);
  return result;
}

void SetCommaText(std::vector<std::string>& list, std::string_view text) {
  list.clear();
  const size_t size = text.size();
  size_t pos = 0;
  bool firstPass = true;
  auto skipWhiteSpace = [&] {
    while (pos < size && IsWhiteSpace(text[pos])) ++pos;
  };

  while (pos < size) {
    if (!firstPass && text[pos] == kDelimiter) ++pos;
    skipWhiteSpace();
    if (pos >= size) {
      // A trailing delimiter stands for one more, empty, item.
      if (!firstPass) list.push_back(std::string());
    } else if (text[pos] == kQuote) {
      // Quoted item: doubled quotes stand for one quote; an unclosed quote
      // takes the rest of the text.
      ++pos;
      std::string item;
      while (pos < size) {
        if (text[pos] == kQuote) {
          if (pos + 1 < size && text[pos + 1] == kQuote) {
            item += kQuote;
            pos += 2;
          } else {
            break;
          }
        } else {
          item += text[pos++];
        }
      }
      list.push_back(std::move(item));
      if (pos < size) ++pos;  // the closing quote
    } else {
      const size_t start = pos;
      while (pos < size && text[pos] != kDelimiter && !IsWhiteSpace(text[pos])) ++pos;
      list.push_back(std::string(text.substr(start, pos - start)));
    }
    skipWhiteSpace();
    firstPass = false;
  }
}
