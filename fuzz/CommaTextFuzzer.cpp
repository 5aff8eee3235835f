// Fuzzes the comma-text encoding both ways.
//  - The input as a text: decoding gives the same list as an independently
//    written model of the decoding rules; encoding that list gives the same
//    text as the model encoder; decoding that text again gives back the list.
//  - The input as a list of arbitrary byte strings (any bytes, empty items,
//    any count): encoding equals the model, does not change the list, and
//    decoding the encoding gives back the list item for item.
//  - QuoteString equals the model for the double quote and another quote.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/CommaText.h"

namespace {

using Items = std::vector<std::string>;

bool IsWhite(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsBreak(char c) { return IsWhite(c) || c == '"' || c == ','; }

std::string ModelQuote(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

std::string ModelEncode(const Items& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    bool needsQuotes = false;
    for (char c : items[i]) needsQuotes = needsQuotes || IsBreak(c);
    out += needsQuotes ? ModelQuote(items[i], '"') : items[i];
    if (i + 1 < items.size()) out += ',';
  }
  if (out.empty() && items.size() == 1) out = "\"\"";
  return out;
}

// The decoding rules step by step, with indices instead of pointers.
Items ModelDecode(std::string_view t) {
  Items items;
  const size_t n = t.size();
  size_t pos = 0;
  bool first = true;
  auto skipWhite = [&] {
    while (pos < n && IsWhite(t[pos])) ++pos;
  };
  while (pos < n) {
    if (!first && t[pos] == ',') ++pos;
    skipWhite();
    if (pos >= n) {
      if (!first) items.emplace_back();
    } else if (t[pos] == '"') {
      std::string item;
      size_t i = pos + 1;
      while (i < n) {
        if (t[i] == '"') {
          if (i + 1 < n && t[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          break;  // the closing quote
        }
        item += t[i++];
      }
      items.push_back(item);
      pos = i < n ? i + 1 : n;
    } else {
      size_t end = pos;
      while (end < n && t[end] != ',' && !IsWhite(t[end])) ++end;
      items.emplace_back(t.substr(pos, end - pos));
      pos = end;
    }
    skipWhite();
    first = false;
  }
  return items;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "CommaText: %s\n", what);
  std::abort();
}

Items Decode(std::string_view text) {
  std::vector<std::string> list{"stale entry"};  // decoding replaces the whole previous content
  SetCommaText(list, text);
  return list;
}

void CheckText(std::string_view text) {
  const Items items = Decode(text);
  if (items != ModelDecode(text)) Fail("decoded list differs from the model");
  const std::string encoded = GetCommaText(items);
  if (encoded != ModelEncode(items)) Fail("encoding of the decoded list differs from the model");
  if (Decode(encoded) != items) Fail("decoding the encoding does not give back the decoded list");
}

void CheckList(const Items& items) {
  const std::vector<std::string> list = items;
  const std::string encoded = GetCommaText(list);
  if (list != items) Fail("encoding changed the list");
  if (encoded != ModelEncode(items)) Fail("encoding differs from the model");
  if (Decode(encoded) != items) Fail("round trip does not give back the list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckText(text);

  if (QuoteString(text, '"') != ModelQuote(text, '"')) Fail("QuoteString with '\"' differs from the model");
  if (QuoteString(text, '\'') != ModelQuote(text, '\'')) Fail("QuoteString with '\\'' differs from the model");

  // The same bytes read as a list: each item a random-length byte string.
  FuzzedDataProvider provider(data, size);
  Items items;
  while (provider.remaining_bytes() > 0 && items.size() < 64) items.push_back(provider.ConsumeRandomLengthString(64));
  CheckList(items);
  return 0;
}
