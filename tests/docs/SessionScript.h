#pragma once
// The session blocks of docs/protocol.md: fenced code blocks with the info
// string "session", one step per line. The format is described at the top of
// that document; this parser is its definition for the test that replays them.
//
//   > TEXT           client A sends TEXT as one write (nothing is added)
//   B> TEXT          the same for client B (any capital letter names a client)
//   < TEXT           client A receives TEXT followed by CR LF
//   <= TEXT          client A receives TEXT without a line end
//   <* TEXT          client A receives the click notification TEXT (no line end)
//   | MESSAGE        a log message; consecutive | lines are consecutive log
//                    messages; a MESSAGE ending in "..." stands for any message
//                    that begins with the text before the dots
//   [connect]  [connect B]          a client connects
//   [disconnect]  [disconnect B]    the client closes its connection
//   [closed]  [closed B]            the server closes the client's connection
//   [server exits]                  the server process ends with status 0
//   [user clicks X,Y]               a left click at X,Y of the window's client area
//   [user presses key KEY]          a key press (an X key name: Down, ctrl+a, ...)
//   [user types TEXT]               the user types TEXT
//   [user closes the window]        the window's close button
//   [error box: MESSAGE]            the error box shows MESSAGE
//   [user presses OK]  [user presses Cancel]   a button of the error box
//   # ...            a comment
//
// TEXT and MESSAGE may hold the escapes \r, \n, \t, \\ and \xHH; a line must
// not end in white space (a blank at the end is written \x20).
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

struct Step {
  enum class Kind {
    Send,          // text sent by client
    Receive,       // text (already with CR LF where the line said so) expected by client
    Log,           // one log message (prefix when `prefix`)
    Connect,
    Disconnect,
    Closed,
    ServerExits,
    Click,         // x, y
    Key,           // text: the key name
    Type,          // text: what the user types
    CloseWindow,
    ErrorBox,      // text: the box's message
    PressOk,
    PressCancel,
  };
  Kind kind = Kind::Send;
  char client = 'A';
  std::string text;
  bool prefix = false;   // Log: matches every message that begins with text
  bool event = false;    // Receive: a click notification (<*)
  int x = 0, y = 0;      // Click
  int line = 0;          // line of the document, for messages
};

struct SessionBlock {
  int line = 0;            // line of the opening fence
  std::string heading;     // the nearest heading above the block
  std::vector<Step> steps;
};

// For test names and failure messages: where the block stands.
inline void PrintTo(const SessionBlock& block, std::ostream* out) {
  *out << "the session block at line " << block.line;
}

// A line of the document that breaks the format.
class FormatError : public std::runtime_error {
 public:
  FormatError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Every session block of a Markdown text, in order. Raises FormatError.
std::vector<SessionBlock> ParseSessions(std::string_view markdown);

// Replaces the escapes \r \n \t \\ \xHH; raises FormatError for any other.
std::string Unescape(std::string_view text, int line);

// A name fit for a test case: the block's line and its heading's letters and digits.
std::string CaseName(const SessionBlock& block);

}  // namespace docs
