#pragma once
// The property listing: one line "[Event|Property] Name: TypeName = value"
// per published property of the component's class, sorted by name bytes,
// appended to `strings`.
#include "toolkit/Component.h"
#include "toolkit/StringList.h"

void ListComponentProperties(TComponent& component, TStringList& strings);
