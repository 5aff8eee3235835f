#pragma once
// Cuts an instruction into tokens at spaces; double quotes (kept) and braces
// (dropped) protect spaces. Clears `list` and fills it with the tokens.
#include <string_view>

#include "toolkit/runtime/StringList.h"

void SplitInstruction(std::string_view text, TStringList& list);
