#pragma once
// The property listing: one line "[Event|Property] Name: TypeName = value"
// per published property of the component's class, sorted by name bytes,
// appended to `strings`. A value longer than 4,096 bytes is cut as the log
// cuts every value it repeats (util/LogValue.h).
#include <string>

#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/StringList.h"

void ListComponentProperties(TComponent& component, TStringList& strings);

// The same lines as comma-text, appended to `out`: byte for byte what
// GetCommaText makes of the list that ListComponentProperties fills, built
// without the list. An error while a value is read passes, as there.
void AppendListingCommaText(TComponent& component, std::string& out);
