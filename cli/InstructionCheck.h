#pragma once

// Checks of an instruction before it is sent. They catch what the server
// would take without a word, or stop with its error box in front of the user
// after it has replied. By its form, for create, set and get on any widget:
// more than three words (blanks outside braces), and for create and set a
// property item that is not name=value (an empty list among them). By the
// widget catalogue: a class that `create` does not know, a property that the
// widget's class does not have, and a value the property cannot take; only
// widgets whose class the client knows are checked so (Form1, and those its
// own creates made). Other instructions, and those of fewer than three
// words, pass.

#include <optional>
#include <string>
#include <string_view>

#include "cli/KnownWidgets.h"

namespace tobrel::cli {

// Why the instruction should not be sent ("TButton has no property
// 'Captoin'; did you mean 'Caption'?"), or nothing when it passes.
std::optional<std::string> CheckInstruction(std::string_view instruction, const KnownWidgets& widgets);

// What marks a line to be sent unchecked when checks are on.
inline constexpr char kUncheckedMark = '!';

// A line typed at the prompt or read from a script, made ready to send.
struct PreparedLine {
  std::string instruction;             // what to send
  std::optional<std::string> refusal;  // why it is not sent
};

// With checks on, a line that begins with the mark is sent without it and
// unchecked, any other is checked; with checks off, the line is sent as it is.
PreparedLine PrepareLine(std::string_view line, bool check, const KnownWidgets& widgets);

}  // namespace tobrel::cli
