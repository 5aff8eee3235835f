// The checks before sending: classes, property names and values.
#include "cli/InstructionCheck.h"

#include <string>
#include <vector>

#include "cli/NearestNames.h"
#include "cli/Protocol.h"
#include "protocol/wire/Integer.h"
#include "protocol/wire/SplitInstruction.h"
#include "protocol/wire/SplitString.h"

namespace tobrel::cli {

namespace {

// CheckDotted compares the part after the dot with this byte for byte, so on a write
// Items.commatext is refused.
constexpr std::string_view kListSuffix = "CommaText";
// The window's own components besides the widgets: a widget cannot take their names.
constexpr std::string_view kFormComponents[] = {"Server"};

using Refusal = std::optional<std::string>;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
std::string Whose(const ClassInfo& info, const PropertyInfo& property) { return info.name + "'s " + property.name; }

// Builds the digits by hand because std::to_string has no overload for __int128. The negation
// happens in the unsigned type, where it cannot overflow, and the loop runs once even for 0, which
// gives "0". For -42 the magnitude is 42, the digits grow from "2" to "42", and the sign goes in
// front.
std::string IntegerText(__int128 value) {
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  return negative ? "-" + digits : digits;
}

std::vector<std::string> PropertyNames(const ClassInfo& info) {
  std::vector<std::string> names;
  for (const PropertyInfo& p : info.properties) names.push_back(p.name);
  return names;
}

Refusal NoSuchProperty(const ClassInfo& info, std::string_view name) {
  return info.name + " has no property " + Quoted(name) + DidYouMean(name, PropertyNames(info));
}

// Passes a class only when the catalogue holds it and marks it creatable, so the caller may
// dereference a later Find of the same name. Suggestions come from the creatable classes alone;
// otherwise a misspelt name could be answered with a class that would be refused in its turn.
Refusal CheckClass(const Catalogue& catalogue, std::string_view name) {
  std::vector<std::string> creatable;
  for (const ClassInfo& c : catalogue.Classes()) {
    if (c.creatable) creatable.push_back(c.name);
  }
  const ClassInfo* info = catalogue.Find(name);
  if (!info) return "there is no widget class " + Quoted(name) + DidYouMean(name, creatable);
  if (info->creatable) return std::nullopt;
  if (info->addressedAs) {
    return Quoted(info->name) + " is the class of the window itself, which is there once, as " + *info->addressedAs;
  }
  return Quoted(info->name) + " is no control, so the server creates none" + DidYouMean(name, creatable);
}

// A dotted name: a list property and CommaText (reading takes any suffix).
Refusal CheckDotted(const ClassInfo& info, std::string_view name, bool writing) {
  std::vector<std::string> parts;
  // SplitString returns the number of parts, so A.B.C with its three is refused for a get as well
  // as for a write.
  if (SplitString(name, '.', parts) != 2) {
    return info.name + " has no property " + Quoted(name) +
           " (a dotted name is a list property and CommaText, such as Items.CommaText)";
  }
  const PropertyInfo* property = info.Find(parts[0]);
  if (!property) return NoSuchProperty(info, parts[0]);
  // A get needs only a known property before the dot; whether that property holds a list matters
  // on a write.
  if (!writing) return std::nullopt;
  if (property->access != Access::kList) {
    return Whose(info, *property) + " holds no list, so " + std::string(name) + " reaches nothing";
  }
  if (parts[1] != kListSuffix) {
    return Whose(info, *property) + " is written as " + parts[0] + "." + std::string(kListSuffix) + ", not as " +
           Quoted(name);
  }
  return std::nullopt;
}

// An empty name passes here. The clash test ignores letter case, so with Button1 known, Edit1
// cannot become button1. The widget's own entry is skipped by its exact spelling, which lets
// Button1 be renamed BUTTON1; a create passes an empty widget, so no known name is exempt.
Refusal CheckNewName(std::string_view value, std::string_view widget, const KnownWidgets& widgets) {
  if (value.empty()) return std::nullopt;
  if (!IsWidgetName(value)) {
    return Quoted(value) + " is no widget name: a letter or underscore first, then letters, digits and underscores";
  }
  std::vector<std::string> taken = widgets.Names();
  taken.insert(taken.end(), std::begin(kFormComponents), std::end(kFormComponents));
  for (const std::string& name : taken) {
    if (name != widget && EqualIgnoringAsciiCase(name, value)) {
      return "the name " + Quoted(value) + " is taken: another component of the window is " + name;
    }
  }
  return std::nullopt;
}

Refusal CheckValue(const ClassInfo& info, const PropertyInfo& property, std::string_view value) {
  switch (property.access) {
    case Access::kInteger: {
      const std::optional<TInteger> parsed = ParseInteger(value);
      if (!parsed) {
        return Whose(info, property) +
               " takes a whole number (decimal, or $ or 0x hexadecimal, % binary, & octal, with an optional "
               "sign), which " +
               Quoted(value) + " is not";
      }
      // The range test works on 128 bits, ahead of the narrowing that the server does. With a
      // one-byte property of range 0 to 255, 300 is refused here, where the server would keep its
      // low byte and store 44.
      const __int128 number = parsed->AsWritten();
      if (number < property.min || number > property.max) {
        return Whose(info, property) + " takes a number from " + std::to_string(property.min) + " to " +
               std::to_string(property.max) + ", not " + IntegerText(number) +
               " (the server would store another one)";
      }
      return std::nullopt;
    }
    case Access::kBoolean:
      if (value == "0" || value == "1") return std::nullopt;
      return Whose(info, property) + " takes 0 or 1, not " + Quoted(value);
    case Access::kList:
      return Whose(info, property) + " holds a list: write it as " + property.name + "." + std::string(kListSuffix);
    default:
      return std::nullopt;
  }
}

// One name=value item of a create or a set on a widget of the class (named
// `widget`; empty for a create).
Refusal CheckWrite(const ClassInfo& info, const std::string& name, std::string_view value, std::string_view widget,
                   const KnownWidgets& widgets) {
  const PropertyInfo* property = info.Find(name);
  if (!property) return name.find('.') != std::string::npos ? CheckDotted(info, name, true) : NoSuchProperty(info, name);
  // Comes ahead of CheckValue because a new name has rules of its own, which depend on the other
  // widgets and not on the property's access kind.
  if (EqualIgnoringAsciiCase(property->name, "Name")) return CheckNewName(value, widget, widgets);
  return CheckValue(info, *property, value);
}

// Expects a token that CheckItemForm has passed, as CheckInstruction ensures for create and set,
// and reports the first refused item only.
Refusal CheckWrites(const ClassInfo& info, std::string_view token, std::string_view widget,
                    const KnownWidgets& widgets) {
  for (const auto& [name, value] : PropertyItems(token)) {
    if (Refusal refusal = CheckWrite(info, name, value, widget, widgets)) return refusal;
  }
  return std::nullopt;
}

// The form of the instruction, which the server reads without a word back:
// more than three words get no reply at all (braces keep a list's blanks).
Refusal CheckWordCount(std::string_view instruction, const std::vector<std::string>& tokens) {
  if (tokens.size() <= 3) return std::nullopt;
  std::string message = "the server would see " + std::to_string(tokens.size()) +
                        " words, not 3, and answer nothing; braces keep the blanks of a property list";
  // The ready-made correction is offered only for text without braces, since wrapping words that
  // already hold one would nest or unbalance them.
  if (instruction.find_first_of("{}") != std::string_view::npos) return message;
  // For example, set Button1 Caption=Save all has four words; joining the third and fourth with a
  // blank gives the suggestion {Caption=Save all}.
  std::string list = tokens[2];
  for (std::size_t i = 3; i < tokens.size(); ++i) list += " " + tokens[i];
  return message + ": {" + list + "}";
}

// The items of a create or a set: the server stops at the first one that is
// not a name, an equals sign and a value.
Refusal CheckItemForm(std::string_view token) {
  if (token.empty()) {
    return std::string("the property list is empty: the server stops at its one empty item; give at least one "
                       "name=value");
  }
  std::vector<std::string> items, parts;
  SplitString(token, ',', items);
  for (const std::string& item : items) {
    if (item.empty()) {
      return std::string("the property list holds an empty item (two commas in a row, or one at an end): the "
                         "server stops at it");
    }
    // Splitting at '=' counts the parts: Caption gives 1, Caption=Save gives 2 and passes,
    // Caption=a=b gives 3.
    const int count = SplitString(item, '=', parts);
    if (count == 1) return "the item " + Quoted(item) + " is not name=value: the server stops at it";
    if (count > 2) {
      return "the item " + Quoted(item) + " is not name=value (a value cannot hold '='): the server stops at it";
    }
  }
  return std::nullopt;
}

// The names of a get.
Refusal CheckReads(const ClassInfo& info, std::string_view token) {
  std::vector<std::string> names;
  SplitString(token, ',', names);
  for (const std::string& name : names) {
    if (info.Find(name)) continue;
    if (Refusal refusal = name.find('.') != std::string::npos ? CheckDotted(info, name, false)
                                                              : NoSuchProperty(info, name)) {
      return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace

// Goes from the command word to the word count, the form of the items and last the catalogue. The
// command is matched exactly, so Create with a capital passes unchecked.
std::optional<std::string> CheckInstruction(std::string_view instruction, const KnownWidgets& widgets) {
  const std::string_view text = TrimInstruction(instruction);
  std::vector<std::string> tokens;
  SplitInstruction(text, tokens);
  const std::string& command = tokens[0];
  if (command != "create" && command != "set" && command != "get") return std::nullopt;
  if (Refusal refusal = CheckWordCount(text, tokens)) return refusal;
  if (tokens.size() != 3) return std::nullopt;
  if (command == "create") {
    if (Refusal refusal = CheckClass(widgets.Classes(), tokens[1])) return refusal;
    if (Refusal refusal = CheckItemForm(tokens[2])) return refusal;
    // CheckClass has passed this class, so Find cannot return null here.
    return CheckWrites(*widgets.Classes().Find(tokens[1]), tokens[2], "", widgets);
  }
  if (command == "set") {
    // Comes before the class lookup, so a malformed list is refused even for a widget whose class
    // is unknown.
    if (Refusal refusal = CheckItemForm(tokens[2])) return refusal;
  }
  const ClassInfo* info = widgets.ClassOf(tokens[1]);
  if (!info) return std::nullopt;
  return command == "set" ? CheckWrites(*info, tokens[2], tokens[1], widgets) : CheckReads(*info, tokens[2]);
}

// With checks off the mark is ordinary text and goes out with the line. A refused line still comes
// back in instruction, so callers have to look at refusal before sending.
PreparedLine PrepareLine(std::string_view line, bool check, const KnownWidgets& widgets) {
  if (!check) return {std::string(line), std::nullopt};
  if (!line.empty() && line.front() == kUncheckedMark) return {std::string(line.substr(1)), std::nullopt};
  return {std::string(line), CheckInstruction(line, widgets)};
}

}  // namespace tobrel::cli
