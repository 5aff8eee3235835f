#pragma once
// Cuts `text` at `separator`; double quotes protect separators and vanish.
// Clears `pieces`, fills it with the pieces and returns their number (at least 1).
#include <string>
#include <string_view>
#include <vector>

int SplitString(std::string_view text, char separator, std::vector<std::string>& pieces);
