#pragma once

// Tab completion at the prompt: the command, then the class (create) or a
// widget name (Form1 and the names that replies have given), then the
// property names of that class, item by item.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/KnownWidgets.h"

namespace tobrel::cli {

struct Completion {
  std::size_t wordStart = 0;            // where the word being completed begins
  std::vector<std::string> candidates;  // whole words, spelled as the catalogue spells them
  std::string suffix;                   // what follows a single candidate: " ", "=" or nothing
};

// The completions of the word that ends the text (the line up to the cursor).
// Class and property names match with ASCII letter case ignored, as the
// server matches them; commands and widget names exactly.
Completion Complete(std::string_view beforeCursor, const KnownWidgets& widgets);

// The longest beginning that all candidates share, letter case ignored, in
// the first one's spelling.
std::string CommonBeginning(const std::vector<std::string>& candidates);

}  // namespace tobrel::cli
