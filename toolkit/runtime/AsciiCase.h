#pragma once
// ASCII-only case folding for class, property and component names: the bytes
// a-z map to A-Z; digits, the underscore and bytes above 127 stay as they are.
#include <string>
#include <string_view>

bool SameTextAscii(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view s);
