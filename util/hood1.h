#pragma once
// The property listing: one line "[Event|Property] Name: TypeName = value"
// per published property of the component's class, sorted by name bytes,
// appended to `strings`. A value longer than 4,096 bytes is cut as the log
// cuts every value it repeats (util/LogValue.h).
#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/StringList.h"

void ListComponentProperties(TComponent& component, TStringList& strings);
