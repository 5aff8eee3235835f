#pragma once
// The diagnostic log and the text splitter shared by the whole server.
#include <string>
#include <string_view>

#include "protocol/wire/SplitString.h"
#include "toolkit/runtime/StringList.h"
#include "toolkit/runtime/TextFile.h"

// The one log file of the process.
extern TTextFile F_DEBUG;

// The local date and time (short date pattern; then a blank and the long time
// pattern unless the time is exactly 00:00:00), " -> ", then the message.
std::string DateStamp(std::string_view message);

// Appends DateStamp(message) and CR LF to F_DEBUG as one write. An I/O error
// drops the line and reports "File handling error occurred. Details: <text>"
// with CR LF on standard output; it never reaches the caller.
void LogMsg(std::string_view message);

// The text splitter (protocol/wire/SplitString.h) filling a string list.
inline int SplitString(std::string_view text, char separator, TStringList& list) {
  return SplitString(text, separator, list.Items());
}
