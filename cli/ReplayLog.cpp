// Reads a server's log into the instructions it received, for a replay.
#include "cli/ReplayLog.h"

#include <deque>
#include <optional>

#include "cli/Errors.h"
#include "cli/JsonRequests.h"
#include "cli/Protocol.h"
#include "protocol/wire/CommaText.h"
#include "protocol/wire/Json.h"
#include "protocol/wire/SplitInstruction.h"

namespace tobrel::cli {

namespace {

constexpr std::string_view kReceived = "Received: ";
constexpr std::string_view kCommand = "command: ";
constexpr std::string_view kWrongFormat = "Wrong instruction format: ";
constexpr std::string_view kClicked = "Clicked on ";
constexpr std::string_view kUpBegin = "Connection to client with IP ";
constexpr std::string_view kUpEnd = " is up";
constexpr std::string_view kDown = "Connection to client is down";
constexpr std::string_view kJsonEnd = " speaks JSON lines";


bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Cuts at every line end. The piece after the last one is kept when it is
// not empty, or always when `keepEmptyLast` (for a message, whose every line
// break starts another line).
std::vector<std::string_view> SplitLines(std::string_view text, std::string_view lineEnd, bool keepEmptyLast = false) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find(lineEnd, begin)) != std::string_view::npos; begin = end + lineEnd.size()) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size() || keepEmptyLast) lines.push_back(text.substr(begin));
  return lines;
}

// The line the server writes right after it received `text` (other than quit).
std::string FollowUpOf(std::string_view text) {
  std::vector<std::string> tokens;
  SplitInstruction(text, tokens);
  if (tokens.size() != 3) return std::string(kWrongFormat) + GetCommaText(tokens);
  return std::string(kCommand) + tokens[0];
}

bool IsFollowUp(std::string_view message) {
  return message.starts_with(kCommand) || message.starts_with(kWrongFormat);
}

// Whether the line can be what the server writes after a text whose first
// line is `first` (braces taken out): a quick test before the whole text is
// cut into words. The first word, unquoted, begins both.
bool MayFollow(std::string_view message, std::string_view debracedFirst) {
  if (!IsFollowUp(message)) return false;
  if (message.starts_with(kCommand)) return debracedFirst.starts_with(message.substr(kCommand.size()));
  const std::string_view words = message.substr(kWrongFormat.size());
  if (!words.empty() && words.front() == '"') return true;
  return debracedFirst.starts_with(words.substr(0, words.find(',')));
}

bool IsJsonObject(std::string_view text) {
  wire::TJsonValue value;
  wire::TJsonParseError error;
  return wire::ParseJson(text, value, error) && value.IsObject();
}

bool EnclosedBy(std::string_view text, std::string_view begin, std::string_view end) {
  return text.size() > begin.size() + end.size() && text.starts_with(begin) &&
         text.substr(text.size() - end.size()) == end;
}

std::string WithoutBraces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '{' && c != '}') out += c;
  }
  return out;
}

}  // namespace

TextLines::TextLines(std::string_view text)
    : text_(text), lineEnd_(text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n") {}

bool TextLines::Next(std::string& line) {
  if (at_ >= text_.size()) return false;
  const std::size_t end = text_.find(lineEnd_, at_);
  if (end == std::string_view::npos) {
    line.assign(text_.substr(at_));
    at_ = text_.size();
  } else {
    line.assign(text_.substr(at_, end - at_));
    at_ = end + lineEnd_.size();
  }
  return true;
}

// The reader keeps a window of the log's lines, from the one it stands at to
// the furthest it has looked at; lines are numbered from 0 for the whole log.
class ServerLogReader::Impl {
 public:
  explicit Impl(LogLines& lines) : source_(lines), lineEnd_(lines.LineEnd()) {
    std::string first;
    const bool any = source_.Next(first);
    const std::optional<StampedText> parts = any ? SplitAtArrow(first) : std::nullopt;
    shape_ = parts ? StampShape::Learn(parts->stamp) : std::nullopt;
    if (!shape_) {
      throw CliError(ExitCode::kInput, !any ? "the log is empty"
                                            : "this is not a server's log: its first line does not begin "
                                              "with a date, a time and \" -> \"");
    }
    Append(std::move(first));
  }

  bool Next(LoggedItem& item) {
    for (;;) {
      if (!At(at_)) return false;
      Drop();
      if (Step(item)) return true;
    }
  }

  std::size_t connections = 0;
  std::size_t jsonOverlapLine = 0;
  std::size_t Lines() const { return base_ + window_.size(); }

 private:
  struct Line {
    std::string text;
    std::size_t offset = 0;  // where it begins in the log
    bool isEntry = false;    // it begins like an entry: a stamp of the log's shape and " -> "
    Stamp stamp;
    std::size_t messageAt = 0;  // where the message begins in the text
    int endsOnItsLine = -1;     // for a received entry, once known
  };

  // The line, read from the log when it is not yet; nullptr past the end.
  const Line* At(std::size_t i) {
    while (i >= base_ + window_.size()) {
      if (ended_) return nullptr;
      std::string text;
      if (!source_.Next(text)) {
        ended_ = true;
        return nullptr;
      }
      Append(std::move(text));
    }
    return &window_[i - base_];
  }
  Line& Known(std::size_t i) { return window_[i - base_]; }

  void Append(std::string text) {
    Line& line = window_.emplace_back();
    line.text = std::move(text);
    line.offset = nextOffset_;
    nextOffset_ += line.text.size() + lineEnd_.size();
    if (const std::optional<StampedText> parts = SplitAtArrow(line.text)) {
      if (std::optional<Stamp> stamp = shape_->Match(parts->stamp)) {
        line.isEntry = true;
        line.stamp = std::move(*stamp);
        line.messageAt = static_cast<std::size_t>(parts->message.data() - line.text.data());
      }
    }
  }

  // The lines before the one the reader stands at are done with.
  void Drop() {
    for (; base_ < at_ && !window_.empty(); ++base_) window_.pop_front();
  }

  // The message of an entry line (which must be in the window).
  std::string_view Message(std::size_t i) {
    const Line& line = Known(i);
    return std::string_view(line.text).substr(line.messageAt);
  }
  bool IsEntry(std::size_t i) {
    const Line* line = At(i);
    return line && line->isEntry;
  }
  bool IsReceived(std::size_t i) { return IsEntry(i) && Message(i).starts_with(kReceived); }

  // Handles the line the reader stands at and moves on; true when it gave an item.
  bool Step(LoggedItem& item) {
    const std::size_t i = at_;
    if (!IsEntry(i)) {
      ++at_;
      return false;
    }
    const std::string_view message = Message(i);
    if (message.starts_with(kReceived)) {
      const std::string_view text = message.substr(kReceived.size());
      if (text == kJsonOptIn && IsEntry(i + 1) && EnclosedBy(Message(i + 1), kUpBegin, kJsonEnd)) {
        if (jsonMayBeConnected_ && jsonOverlapLine == 0) jsonOverlapLine = i + 1;
        jsonMayBeConnected_ = true;
        ++jsonConnections_;
        at_ = i + 2;
        return Record(i, std::string(text), item, jsonConnections_);
      }
      if (jsonMayBeConnected_ && IsJsonObject(text)) {
        at_ = i + 1;
        return Record(i, std::string(text), item, jsonConnections_);
      }
      const bool read = ReadReceived(i, item);
      if (read && item.kind == LoggedItem::Kind::kUnconfirmed && jsonMayBeConnected_) {
        // Only a JSON-lines connection's lines have no next line of their
        // own: this one is a line it sent that is no JSON object.
        at_ = i + 1;
        return Record(i, std::string(text), item, jsonConnections_);
      }
      return read;
    }
    ++at_;
    if (message == kDown) {
      if (open_ > 0) --open_;
      if (open_ == 0) jsonMayBeConnected_ = false;
      return false;
    }
    if (message.starts_with(kClicked) && IsIdentifier(message.substr(kClicked.size()))) {
      item.kind = LoggedItem::Kind::kClick;
      item.click = {i + 1, instructions_, std::string(message.substr(kClicked.size()))};
      return true;
    }
    if (message.starts_with(kUpBegin) && message.size() > kUpBegin.size() + kUpEnd.size() &&
        message.substr(message.size() - kUpEnd.size()) == kUpEnd) {
      ++connections;
      ++open_;
    }
    return false;
  }

  // The received entry at line i is one line, the server's next line for it
  // right after.
  bool EndsOnItsLine(std::size_t i) {
    Line& line = Known(i);
    if (line.endsOnItsLine < 0) {
      const std::string text(Message(i).substr(kReceived.size()));
      bool ends = false;
      if (text == "quit") {
        ends = QuitConfirmed(i + 1);
      } else {
        ends = IsEntry(i + 1) && MayFollow(Message(i + 1), WithoutBraces(text)) && MessageAt(i + 1, FollowUpOf(text));
      }
      Known(i).endsOnItsLine = ends ? 1 : 0;
    }
    return Known(i).endsOnItsLine == 1;
  }

  // The text of a received entry that began at line i and ends before line e.
  std::string TextBetween(std::size_t i, std::size_t e) {
    std::string text(Message(i).substr(kReceived.size()));
    for (std::size_t k = i + 1; k < e; ++k) text.append(lineEnd_).append(Known(k).text);
    return text;
  }

  // A received entry: it ends where the server's next line for its text
  // begins. That line comes before the next received entry that ends on its
  // own line (a text with line breaks cannot hold one, unless it holds both
  // of its lines exactly as the server writes them), and no other received
  // entry between would end there as well (a line inside a later entry that
  // repeats an instruction, taken from there, could reach the next one's).
  bool ReadReceived(std::size_t i, LoggedItem& item) {
    if (EndsOnItsLine(i)) {
      at_ = i + 1;
      return Record(i, std::string(Message(i).substr(kReceived.size())), item);
    }
    const std::string first(Message(i).substr(kReceived.size()));
    const std::string debracedFirst = WithoutBraces(first);
    // The server reads at most so many bytes as one text: its follow-up is no further.
    const std::size_t textBegins = Known(i).offset + (Known(i).text.size() - first.size());
    for (std::size_t e = i + 1; const Line* line = At(e); ++e) {
      if (line->offset - lineEnd_.size() - textBegins > kMaxInstructionBytes) break;
      if (!line->isEntry) continue;
      if (IsReceived(e) && EndsOnItsLine(e)) break;
      if (!MayFollow(Message(e), debracedFirst)) continue;
      std::string text = TextBetween(i, e);
      if (MessageAt(e, FollowUpOf(text)) && !ClaimedFromWithin(i, e)) {
        at_ = e;
        return Record(i, std::move(text), item);
      }
    }
    at_ = i + 1;
    item.kind = LoggedItem::Kind::kUnconfirmed;
    item.line = i + 1;
    return true;
  }

  // A received entry after line i ends at line e too.
  bool ClaimedFromWithin(std::size_t i, std::size_t e) {
    for (std::size_t k = i + 1; k < e; ++k) {
      if (!IsReceived(k)) continue;
      const std::string first(Message(k).substr(kReceived.size()));
      if (MayFollow(Message(e), WithoutBraces(first)) && MessageAt(e, FollowUpOf(TextBetween(k, e)))) return true;
    }
    return false;
  }

  // After quit the server closes: "Server deactivated", after any error of
  // its last sends.
  bool QuitConfirmed(std::size_t next) {
    if (!IsEntry(next)) return false;
    const std::string_view message = Message(next);
    return message == "Server deactivated" || message.starts_with("Server: ");
  }

  // The entry at line i holds exactly this message, over as many lines as it
  // has line breaks.
  bool MessageAt(std::size_t i, std::string_view message) {
    const std::vector<std::string_view> parts = SplitLines(message, lineEnd_, true);
    for (std::size_t k = 1; k < parts.size(); ++k) {
      if (!At(i + k)) return false;
    }
    if (Message(i) != parts[0]) return false;
    for (std::size_t k = 1; k < parts.size(); ++k) {
      if (Known(i + k).text != parts[k]) return false;
    }
    return true;
  }

  bool Record(std::size_t i, std::string text, LoggedItem& item, std::size_t jsonConnection = 0) {
    if (text.empty()) return false;
    item.kind = LoggedItem::Kind::kInstruction;
    item.instruction = {i + 1, Known(i).stamp, std::move(text), jsonConnection};
    ++instructions_;
    return true;
  }

  LogLines& source_;
  const std::string lineEnd_;
  std::optional<StampShape> shape_;
  std::deque<Line> window_;
  std::size_t base_ = 0;  // the number of the window's first line
  std::size_t at_ = 0;    // the line the reader stands at
  std::size_t nextOffset_ = 0;
  bool ended_ = false;
  std::size_t instructions_ = 0;
  std::size_t open_ = 0;              // connections up and not yet down
  std::size_t jsonConnections_ = 0;   // JSON-lines connections so far
  bool jsonMayBeConnected_ = false;   // the last of them may still be
};

ServerLogReader::ServerLogReader(LogLines& lines) : impl_(std::make_unique<Impl>(lines)) {}
ServerLogReader::~ServerLogReader() = default;
bool ServerLogReader::Next(LoggedItem& item) { return impl_->Next(item); }
std::size_t ServerLogReader::Connections() const { return impl_->connections; }
std::size_t ServerLogReader::Lines() const { return impl_->Lines(); }
std::size_t ServerLogReader::JsonOverlapLine() const { return impl_->jsonOverlapLine; }

bool IsQuit(const LoggedInstruction& instruction) {
  return instruction.jsonConnection == 0 ? instruction.text == "quit" : IsQuitRequest(instruction.text);
}

ServerLog ReadServerLog(LogLines& lines) {
  ServerLogReader reader(lines);
  ServerLog log;
  for (LoggedItem item; reader.Next(item);) {
    switch (item.kind) {
      case LoggedItem::Kind::kInstruction: log.instructions.push_back(std::move(item.instruction)); break;
      case LoggedItem::Kind::kClick: log.clicks.push_back(std::move(item.click)); break;
      case LoggedItem::Kind::kUnconfirmed: log.unconfirmed.push_back(item.line); break;
    }
  }
  log.connections = reader.Connections();
  log.lines = reader.Lines();
  return log;
}

ServerLog ReadServerLog(std::string_view text) {
  TextLines lines(text);
  return ReadServerLog(lines);
}

}  // namespace tobrel::cli
