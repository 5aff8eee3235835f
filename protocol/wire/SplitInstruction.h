#pragma once
// Cuts an instruction into tokens at spaces; double quotes (kept) and braces
// (dropped) protect spaces. Clears `tokens` and fills it with the tokens.
#include <string>
#include <string_view>
#include <vector>

void SplitInstruction(std::string_view text, std::vector<std::string>& tokens);
