#pragma once
// Comma-text (protocol/wire/CommaText.h) of the toolkit's string lists: a
// plain list is encoded from its items in place, a widget's list from its
// entries read in one go.
#include <string>
#include <string_view>

#include "protocol/wire/CommaText.h"
#include "toolkit/runtime/StringList.h"

// The list as comma-text; the list is not changed.
inline std::string GetCommaText(const TStrings& list) {
  if (const auto* plain = dynamic_cast<const TStringList*>(&list)) return GetCommaText(plain->Items());
  return GetCommaText(list.ToVector());
}
// Empties `list`, then appends the items decoded from `text`.
inline void SetCommaText(TStringList& list, std::string_view text) { SetCommaText(list.Items(), text); }
