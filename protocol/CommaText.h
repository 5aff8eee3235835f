#pragma once
// Comma-text: the one-line encoding of a string list used in get replies,
// string-list property values and log lines. Delimiter ",", quote '"', white
// space = bytes 0..32. Encoding and decoding are exact to the byte.
#include <string>
#include <string_view>

#include "toolkit/runtime/StringList.h"

// quote + text with every quote doubled + quote.
std::string QuoteString(std::string_view text, char quote);
// The list as comma-text; the list is not changed.
std::string GetCommaText(const TStrings& list);
// The number of bytes that one item takes in a comma-text, without its
// delimiter: quoted (and its quotes doubled) when it holds a break character.
size_t CommaTextItemSize(std::string_view item);
// Empties `list`, then appends the items decoded from `text`.
void SetCommaText(TStringList& list, std::string_view text);
