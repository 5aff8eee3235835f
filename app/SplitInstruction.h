#pragma once
// The instruction splitter (protocol/wire/SplitInstruction.h) filling a
// string list.
#include <string_view>

#include "protocol/wire/SplitInstruction.h"
#include "toolkit/runtime/StringList.h"

inline void SplitInstruction(std::string_view text, TStringList& list) { SplitInstruction(text, list.Items()); }
