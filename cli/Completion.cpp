// Tab completion of commands, classes, widget names and property names.
#include "cli/Completion.h"

#include <algorithm>

namespace tobrel::cli {

namespace {

constexpr const char* kCommands[] = {"create", "set", "get", "destroy", "quit"};

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool BeginsWith(std::string_view text, std::string_view word, bool ignoreCase) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ignoreCase ? Fold(text[i]) != Fold(word[i]) : text[i] != word[i]) return false;
  }
  return true;
}

// Where the line stands: which word the cursor is in, and the words before.
struct Position {
  std::size_t token = 0;      // 0 the command, 1 the widget or class, 2 the properties
  std::size_t wordStart = 0;  // of the word being completed (an item in the properties)
  std::vector<std::string> tokens;
  bool quoted = false;  // inside double quotes: a value, nothing to complete
};

// Walks the line as the server cuts it: blanks separate words outside double
// quotes and braces; in the properties, commas separate items.
Position Locate(std::string_view line) {
  Position at;
  bool braced = false;
  std::size_t tokenStart = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      at.quoted = !at.quoted;
    } else if (c == '{' || c == '}') {
      braced = c == '{';
      if (at.token == 2 && braced) at.wordStart = i + 1;
    } else if (c == ' ' && !at.quoted && !braced) {
      at.tokens.emplace_back(line.substr(tokenStart, i - tokenStart));
      ++at.token;
      tokenStart = at.wordStart = i + 1;
    } else if (c == ',' && !at.quoted && at.token == 2) {
      at.wordStart = i + 1;
    }
  }
  return at;
}

std::vector<std::string> Matching(const std::vector<std::string>& names, std::string_view word, bool ignoreCase) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (BeginsWith(name, word, ignoreCase)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The properties that set and get can reach, a list one by its CommaText.
std::vector<std::string> ReachableProperties(const ClassInfo& info) {
  std::vector<std::string> names;
  for (const PropertyInfo& p : info.properties) {
    if (p.access == Access::kList) {
      names.push_back(p.name + ".CommaText");
    } else if (p.access == Access::kInteger || p.access == Access::kBoolean || p.access == Access::kText) {
      names.push_back(p.name);
    }
  }
  return names;
}

}  // namespace

Completion Complete(std::string_view beforeCursor, const KnownWidgets& widgets) {
  const Position at = Locate(beforeCursor);
  Completion completion{at.wordStart, {}, " "};
  const std::string_view word = beforeCursor.substr(at.wordStart);
  if (at.quoted || at.token > 2) return completion;

  if (at.token == 0) {
    completion.candidates = Matching({std::begin(kCommands), std::end(kCommands)}, word, false);
    if (completion.candidates == std::vector<std::string>{"quit"}) completion.suffix.clear();
    return completion;
  }
  const std::string& command = at.tokens[0];
  if (at.token == 1) {
    std::vector<std::string> names;
    if (command == "create") {
      // The widget classes; their ancestors only when no widget class fits.
      std::vector<std::string> ancestors;
      for (const ClassInfo& c : widgets.Classes().Classes()) {
        if (c.creatable) (c.widget ? names : ancestors).push_back(c.name);
      }
      completion.candidates = Matching(names, word, true);
      if (completion.candidates.empty()) completion.candidates = Matching(ancestors, word, true);
      return completion;
    }
    if (command == "set" || command == "get") {
      for (const ClassInfo& c : widgets.Classes().Classes()) {
        if (c.addressedAs) names.push_back(*c.addressedAs);
      }
    }
    if (command == "set" || command == "get" || command == "destroy") {
      const std::vector<std::string> known = widgets.Names();
      names.insert(names.end(), known.begin(), known.end());
    }
    completion.candidates = Matching(names, word, false);
    return completion;
  }

  const ClassInfo* info = nullptr;
  if (command == "create") {
    info = widgets.Classes().Find(at.tokens[1]);
  } else if (command == "set" || command == "get") {
    info = widgets.ClassOf(at.tokens[1]);
  }
  const bool writing = command != "get";
  if (!info || (writing && word.find('=') != std::string_view::npos)) return completion;
  completion.candidates = Matching(ReachableProperties(*info), word, true);
  completion.suffix.assign(writing ? 1 : 0, '=');  // "=" before the value; nothing in a get
  return completion;
}

std::string CommonBeginning(const std::vector<std::string>& candidates) {
  if (candidates.empty()) return "";
  std::size_t length = candidates[0].size();
  for (const std::string& c : candidates) {
    std::size_t i = 0;
    while (i < length && i < c.size() && Fold(c[i]) == Fold(candidates[0][i])) ++i;
    length = i;
  }
  return candidates[0].substr(0, length);
}

}  // namespace tobrel::cli
