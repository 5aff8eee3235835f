#pragma once
// Every class the toolkit knows, with its property table: the twelve widget
// classes, their ancestors up to TPersistent, and TForm1 (the main window's
// class, which is never registered). Built once, read-only afterwards.
#include <string_view>
#include <vector>

#include "toolkit/TypInfo.h"

// The class entry of that exact name; raises when the toolkit has no such class.
const TClassInfo& ClassInfoOf(std::string_view className);
// nullptr when the toolkit has no such class.
const TClassInfo* FindClassInfo(std::string_view className);
