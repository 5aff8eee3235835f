/*
 * Turns the session blocks of a Markdown text into lists of steps. ParseSessions walks the text
 * line by line with a small state machine and hands each step line to ParseStep, which chooses by
 * the first character and leaves bracketed lines to ParseAction. Texts after a marker pass through
 * TextAfter and Unescape. The line number travels down through these calls so that a mistake at
 * any depth leaves as a FormatError naming its line, and no partial result is returned. CaseName
 * works afterwards on a finished block.
 */
#include "SessionScript.h"

#include <cctype>
#include <charconv>

namespace docs {

namespace {

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Looks only at the first three characters, so either kind of fence ends a block, whichever kind
// opened it.
bool IsFence(std::string_view line) { return StartsWith(line, "```") || StartsWith(line, "~~~"); }

// Returns -1 for anything but a hexadecimal digit; Unescape relies on that to refuse the escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text after a marker: nothing, or one blank and the (escaped) text.
std::string TextAfter(std::string_view rest, int line, std::string_view marker) {
  // An empty result is legal here; callers that need a text check for it themselves. Only one
  // blank is taken off, so further blanks belong to the text.
  if (rest.empty()) return {};
  if (rest[0] != ' ') throw FormatError(line, "a blank must follow \"" + std::string(marker) + "\"");
  return Unescape(rest.substr(1), line);
}

bool ParseNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  // from_chars stops quietly at the first character that is no digit, hence the test that it
  // reached the end: "12a" is refused. It also skips no blanks, so "1, 2" fails as a click
  // position, and a number too large for int sets the error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "[...]": the text between the brackets.
Step ParseAction(std::string_view inner, int line) {
  Step step;
  step.line = line;
  // Actions of a client: "connect", "connect B", "disconnect", "closed B".
  auto clientAction = [&](std::string_view word, Step::Kind kind) -> bool {
    if (inner == word) {
      step.kind = kind;
      return true;
    }
    // The size test comes first because it makes the index valid: "connect B" has 7 + 2
    // characters, with the blank at index 7 and the letter last. Without a letter the step keeps
    // its default client, A.
    if (inner.size() == word.size() + 2 && StartsWith(inner, word) && inner[word.size()] == ' ' &&
        std::isupper(static_cast<unsigned char>(inner.back()))) {
      step.kind = kind;
      step.client = inner.back();
      return true;
    }
    return false;
  };
  if (clientAction("connect", Step::Kind::Connect) || clientAction("disconnect", Step::Kind::Disconnect) ||
      clientAction("closed", Step::Kind::Closed)) {
    return step;
  }
  if (inner == "server exits") {
    step.kind = Step::Kind::ServerExits;
    return step;
  }
  if (inner == "user closes the window") {
    step.kind = Step::Kind::CloseWindow;
    return step;
  }
  if (inner == "user presses OK") {
    step.kind = Step::Kind::PressOk;
    return step;
  }
  if (inner == "user presses Cancel") {
    step.kind = Step::Kind::PressCancel;
    return step;
  }
  if (StartsWith(inner, "user clicks ")) {
    // 12 is the length of "user clicks "; the offsets 17 and 11 below are likewise the lengths of
    // their prefixes and must change with them.
    std::string_view where = inner.substr(12);
    auto comma = where.find(',');
    if (comma == std::string_view::npos || !ParseNumber(where.substr(0, comma), step.x) ||
        !ParseNumber(where.substr(comma + 1), step.y)) {
      throw FormatError(line, "expected [user clicks X,Y]");
    }
    step.kind = Step::Kind::Click;
    return step;
  }
  if (StartsWith(inner, "user presses key ")) {
    step.kind = Step::Kind::Key;
    // Key names are taken literally, without Unescape, unlike typed texts and error messages.
    step.text = std::string(inner.substr(17));
    if (step.text.empty() || step.text.find(' ') != std::string::npos) {
      throw FormatError(line, "expected one key name after \"user presses key\"");
    }
    return step;
  }
  if (StartsWith(inner, "user types ")) {
    step.kind = Step::Kind::Type;
    step.text = Unescape(inner.substr(11), line);
    return step;
  }
  if (StartsWith(inner, "error box: ")) {
    step.kind = Step::Kind::ErrorBox;
    step.text = Unescape(inner.substr(11), line);
    if (step.text.empty()) throw FormatError(line, "the error box needs its message");
    return step;
  }
  throw FormatError(line, "unknown action [" + std::string(inner) + "]");
}

Step ParseStep(std::string_view text, int line) {
  // Needs a text that is not empty, which ParseSessions ensures. A lone "[" fails the check for
  // the closing bracket, so the size is at least 2 when the brackets are cut off.
  if (text[0] == '[') {
    if (text.back() != ']') throw FormatError(line, "an action must end with ]");
    return ParseAction(text.substr(1, text.size() - 2), line);
  }
  Step step;
  step.line = line;
  if (text[0] == '|') {
    step.kind = Step::Kind::Log;
    step.text = TextAfter(text.substr(1), line, "|");
    // Runs on the unescaped text. "Component Properties: ..." becomes the prefix "Component
    // Properties: ", its final blank kept; "..." alone leaves an empty prefix.
    if (step.text.size() >= 3 && step.text.compare(step.text.size() - 3, 3, "...") == 0) {
      step.prefix = true;
      step.text.resize(step.text.size() - 3);
    }
    return step;
  }
  std::string_view rest = text;
  // A capital counts as a client only directly before a marker, so "Button1" keeps its B and
  // reaches the error at the end whole.
  if (std::isupper(static_cast<unsigned char>(rest[0])) && rest.size() > 1 && (rest[1] == '>' || rest[1] == '<')) {
    step.client = rest[0];
    rest.remove_prefix(1);
  }
  if (rest[0] == '>') {
    step.kind = Step::Kind::Send;
    step.text = TextAfter(rest.substr(1), line, ">");
    if (step.text.empty()) throw FormatError(line, "nothing to send");
    return step;
  }
  if (rest[0] == '<') {
    step.kind = Step::Kind::Receive;
    // The longer markers must be tried before the plain "<", which would reject "=" or "*" as a
    // missing blank.
    if (StartsWith(rest, "<=")) {
      step.text = TextAfter(rest.substr(2), line, "<=");
      if (step.text.empty()) throw FormatError(line, "\"<=\" needs a text");
    } else if (StartsWith(rest, "<*")) {
      step.text = TextAfter(rest.substr(2), line, "<*");
      step.event = true;
      if (!StartsWith(step.text, "click ")) throw FormatError(line, "a click notification begins with \"click \"");
    } else {
      // A bare "<" is allowed and stands for an empty line, CR LF alone.
      step.text = TextAfter(rest.substr(1), line, "<") + "\r\n";
    }
    return step;
  }
  throw FormatError(line, "not a session line: " + std::string(text));
}

}  // namespace

// Works in one pass from left to right, so the result of an escape is never read again as the
// start of another.
std::string Unescape(std::string_view text, int line) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) throw FormatError(line, "a backslash ends the line");
    const char c = text[++i];
    switch (c) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // i stands on the x here; each digit is looked up only if it lies inside the text. For
        // \x20 the digits give 2 * 16 + 0 = 32, a blank.
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) throw FormatError(line, "\\x needs two hexadecimal digits");
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        throw FormatError(line, std::string("unknown escape \\") + c);
    }
  }
  return out;
}

std::vector<SessionBlock> ParseSessions(std::string_view markdown) {
  std::vector<SessionBlock> blocks;
  std::string heading;
  enum class State { Text, OtherFence, Session } state = State::Text;
  int number = 0;
  std::size_t pos = 0;
  while (pos < markdown.size()) {
    std::size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(pos, end - pos);
    // After a last line without a line feed this passes the size and ends the loop; a final line
    // feed adds no extra empty line.
    pos = end + 1;
    ++number;
    // Lets documents with CR LF line ends parse the same; a CR left on would break the exact
    // comparison with the fence.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    switch (state) {
      case State::Text:
        // Must precede the general fence test, which would also match and skip the block as
        // foreign code.
        if (StartsWith(line, "```session")) {
          if (line != "```session") throw FormatError(number, "the info string of a session block is \"session\" alone");
          state = State::Session;
          blocks.push_back({number, heading, {}});
        } else if (IsFence(line)) {
          state = State::OtherFence;
        } else if (StartsWith(line, "#")) {
          std::size_t start = line.find_first_not_of('#');
          heading = start == std::string_view::npos ? "" : std::string(line.substr(start));
          while (!heading.empty() && heading.front() == ' ') heading.erase(heading.begin());
        }
        break;
      case State::OtherFence:
        if (IsFence(line)) state = State::Text;
        break;
      case State::Session:
        if (IsFence(line)) {
          // Comments and empty lines add no steps, so a block holding only those is refused too,
          // at its opening fence.
          if (blocks.back().steps.empty()) throw FormatError(blocks.back().line, "an empty session block");
          state = State::Text;
          break;
        }
        // Comes before the white space check, so comments may end in blanks, and before ParseStep,
        // which reads the first character unasked.
        if (line.empty() || line[0] == '#') break;
        if (line.back() == ' ' || line.back() == '\t') {
          throw FormatError(number, "white space at the end of a session line (write a final blank as \\x20)");
        }
        blocks.back().steps.push_back(ParseStep(line, number));
        break;
    }
  }
  if (state == State::Session) throw FormatError(blocks.back().line, "a session block that is never closed");
  return blocks;
}

std::string CaseName(const SessionBlock& block) {
  std::string name = "L" + std::to_string(block.line);
  std::string words;
  bool gap = true;
  for (char c : block.heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !words.empty()) words += '_';
      words += c;
      gap = false;
    } else {
      gap = true;
    }
    // Checked after each character, so the words may reach 41 when an underscore and a letter
    // arrive together at 39.
    if (words.size() >= 40) break;
  }
  if (!words.empty()) name += "_" + words;
  return name;
}

}  // namespace docs
