#pragma once

// What a server's log tells of the instructions it received, for a replay.
//
// The log is a sequence of entries, each a stamp, " -> " and a message, ended
// by CR LF. A message may hold line breaks itself (a received instruction with
// CR LF inside, and every later entry that repeats a part of it), so an entry
// can span several text lines, and one of those lines may even look like the
// start of an entry. The reader takes a line to begin an entry when it starts
// with a stamp of the shape of the log's first line and " -> ". A "Received: "
// entry is believed only together with the line the server writes right
// after it for exactly that text ("command: " and the first word, or "Wrong
// instruction format: " and its words); it ends where that line begins, and
// that is before the next received entry of one line with its own next line
// after it, and where no received-looking line after its first would end
// too. So a line inside an instruction, or inside a later entry repeating
// it, that looks like a received instruction is not taken for one, unless
// the line after it is, to the byte, what the server would have written next.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LogStamp.h"

namespace tobrel::cli {

struct LoggedInstruction {
  std::size_t line = 0;  // where its entry begins, counted from 1
  Stamp stamp;
  std::string text;  // as the server logged it: trailing white space already removed
};

struct LoggedClick {
  std::size_t line = 0;
  std::size_t beforeInstruction = 0;  // the index of the instruction that came next
  std::string name;
};

struct ServerLog {
  // Every non-empty received text, in order, a quit included. Empty ones are
  // left out: the end of a connection, a read that found nothing, a line of
  // white space; none of them changes the window.
  std::vector<LoggedInstruction> instructions;
  std::vector<LoggedClick> clicks;
  std::size_t connections = 0;  // "Connection to client with IP ... is up"
  // Lines that begin like a received instruction but lack the server's next
  // line for it (a log that lost lines, for example to a full disk).
  std::vector<std::size_t> unconfirmed;
  std::size_t lines = 0;
};

// Reads the text of a log. Line ends are CR LF, or LF in a log that has no
// CR LF at all (one whose line ends were converted on the way). Throws
// CliError(kInput) when the first line does not begin with a stamp and " -> ".
ServerLog ReadServerLog(std::string_view text);

}  // namespace tobrel::cli
