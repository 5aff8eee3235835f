#pragma once
// Comma-text: the one-line encoding of a string list used in get replies,
// string-list property values and log lines. Delimiter ",", quote '"', white
// space = bytes 0..32. Encoding and decoding are exact to the byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// quote + text with every quote doubled + quote.
std::string QuoteString(std::string_view text, char quote);
// The items as comma-text.
std::string GetCommaText(const std::vector<std::string>& items);
// The number of bytes that one item takes in a comma-text, without its
// delimiter: quoted (and its quotes doubled) when it holds a break character.
size_t CommaTextItemSize(std::string_view item);
// Empties `list`, then appends the items decoded from `text`.
void SetCommaText(std::vector<std::string>& list, std::string_view text);
