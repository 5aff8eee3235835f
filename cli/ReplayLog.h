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
//
// A connection that opts into JSON lines shows as "Received: tobrel protocol
// json" and, on the next line, "Connection to client with IP ... speaks JSON
// lines". Its requests are lines of their own with no fixed next line; while
// it may still be connected (until no connection is left), a received line
// that is one JSON object is taken for one of its requests, any other for a
// text client's instruction when the server's next line confirms it, and for
// a line the JSON-lines connection sent (invalid JSON) when nothing does. Two JSON-lines connections that may be
// connected at the same time cannot be told apart: the reader tells where
// the second began.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LogStamp.h"

namespace tobrel::cli {

struct LoggedInstruction {
  std::size_t line = 0;  // where its entry begins, counted from 1
  Stamp stamp;
  std::string text;  // as the server logged it: trailing white space already removed
  // 0 for a text instruction; for a JSON-lines connection's opt-in and
  // requests, that connection's number in the log, from 1.
  std::size_t jsonConnection = 0;
};

// A quit in either protocol: after it the server closes.
bool IsQuit(const LoggedInstruction& instruction);

struct LoggedClick {
  std::size_t line = 0;
  std::size_t beforeInstruction = 0;  // the index of the instruction that came next
  std::string name;
};

// The lines of a log, one at a time, each without its line end.
class LogLines {
 public:
  virtual ~LogLines() = default;
  // CR LF, or LF in a log that has no CR LF at all (one whose line ends were
  // converted on the way).
  virtual std::string_view LineEnd() const = 0;
  // The next line; false at the end. After the last line end, what is left
  // is a line when it is not empty.
  virtual bool Next(std::string& line) = 0;
};

// The lines of a log held in memory.
class TextLines : public LogLines {
 public:
  explicit TextLines(std::string_view text);
  std::string_view LineEnd() const override { return lineEnd_; }
  bool Next(std::string& line) override;

 private:
  std::string_view text_;
  std::string_view lineEnd_;
  std::size_t at_ = 0;
};

// One finding of the reader.
struct LoggedItem {
  enum class Kind {
    kInstruction,  // a non-empty received text, a quit included. Empty ones are
                   // left out: the end of a connection, a read that found
                   // nothing, a line of white space; none changes the window.
    kClick,
    kUnconfirmed,  // a line that begins like a received instruction but lacks
                   // the server's next line for it (a log that lost lines, for
                   // example to a full disk)
  };
  Kind kind = Kind::kInstruction;
  LoggedInstruction instruction;  // kInstruction
  LoggedClick click;              // kClick
  std::size_t line = 0;           // kUnconfirmed
};

// Reads a log as it goes: it holds the lines from the one it looks at to the
// furthest one it must see to decide where that entry ends (at most one
// instruction's worth of bytes, plus the lines that reach past them), never
// the whole log. Throws CliError(kInput) when the first line does not begin
// with a stamp and " -> ".
class ServerLogReader {
 public:
  explicit ServerLogReader(LogLines& lines);
  ~ServerLogReader();
  ServerLogReader(const ServerLogReader&) = delete;
  ServerLogReader& operator=(const ServerLogReader&) = delete;

  // The next finding in the log's order; false at the end.
  bool Next(LoggedItem& item);

  // "Connection to client with IP ... is up" entries read so far.
  std::size_t Connections() const;
  // Lines read so far: all of the log's once Next has returned false.
  std::size_t Lines() const;
  // The line where a JSON-lines connection opted in while another one may
  // still have been connected; 0 when none so far.
  std::size_t JsonOverlapLine() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Everything a log tells, collected.
struct ServerLog {
  std::vector<LoggedInstruction> instructions;  // in order, a quit included
  std::vector<LoggedClick> clicks;
  std::size_t connections = 0;
  std::vector<std::size_t> unconfirmed;
  std::size_t lines = 0;
};

ServerLog ReadServerLog(LogLines& lines);
ServerLog ReadServerLog(std::string_view text);

}  // namespace tobrel::cli
