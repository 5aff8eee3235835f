#pragma once
// The bound on a value that a log line repeats: a line holds at most the
// first kLoggedValueBytes of it, so a short instruction that reads or lists a
// long value cannot make the log many times larger than what was received.
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kLoggedValueBytes = 4096;

// Appends `value` to `line` when it holds at most kLoggedValueBytes bytes.
// A longer value is cut before the UTF-8 character that would pass the bound
// and followed by "... (N bytes)", N being the whole value's size.
void AppendLoggedValue(std::string& line, std::string_view value);

// `prefix` followed by `value` as AppendLoggedValue writes it.
std::string LoggedValue(std::string_view prefix, std::string_view value);
