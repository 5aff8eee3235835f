// Reads a server's log into the instructions it received, for a replay.
#include "cli/ReplayLog.h"

#include <algorithm>
#include <optional>

#include "app/SplitInstruction.h"
#include "cli/Errors.h"
#include "cli/Protocol.h"
#include "protocol/CommaText.h"

namespace tobrel::cli {

namespace {

constexpr std::string_view kReceived = "Received: ";
constexpr std::string_view kCommand = "command: ";
constexpr std::string_view kWrongFormat = "Wrong instruction format: ";
constexpr std::string_view kClicked = "Clicked on ";
constexpr std::string_view kUpBegin = "Connection to client with IP ";
constexpr std::string_view kUpEnd = " is up";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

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
  TStringList tokens;
  SplitInstruction(text, tokens);
  if (tokens.Count() != 3) return std::string(kWrongFormat) + GetCommaText(tokens);
  return std::string(kCommand) + tokens[0];
}

bool IsFollowUp(std::string_view message) {
  return StartsWith(message, kCommand) || StartsWith(message, kWrongFormat);
}

// Whether the line can be what the server writes after a text whose first
// line is `first` (braces taken out): a quick test before the whole text is
// cut into words. The first word, unquoted, begins both.
bool MayFollow(std::string_view message, std::string_view debracedFirst) {
  if (!IsFollowUp(message)) return false;
  if (StartsWith(message, kCommand)) return StartsWith(debracedFirst, message.substr(kCommand.size()));
  const std::string_view words = message.substr(kWrongFormat.size());
  if (!words.empty() && words.front() == '"') return true;
  return StartsWith(debracedFirst, words.substr(0, words.find(',')));
}

std::string WithoutBraces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '{' && c != '}') out += c;
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view text)
      : lineEnd_(text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"), lines_(SplitLines(text, lineEnd_)) {}

  ServerLog Read() {
    const std::optional<StampedText> first = lines_.empty() ? std::nullopt : SplitAtArrow(lines_[0]);
    shape_ = first ? StampShape::Learn(first->stamp) : std::nullopt;
    if (!shape_) {
      throw CliError(ExitCode::kInput, lines_.empty() ? "the log is empty"
                                                      : "this is not a server's log: its first line does not begin "
                                                        "with a date, a time and \" -> \"");
    }
    FindEntries();
    log_.lines = lines_.size();
    for (std::size_t i = 0; i < lines_.size();) i = ReadEntryAt(i);
    return std::move(log_);
  }

 private:
  struct Entry {
    Stamp stamp;
    std::string_view message;  // its first line
  };

  // Every line that begins like an entry, where each line begins in the
  // text, and the lines that can follow a received text.
  void FindEntries() {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      offsets_.push_back(offset);
      offset += lines_[i].size() + lineEnd_.size();
      std::optional<Entry> entry;
      if (const std::optional<StampedText> parts = SplitAtArrow(lines_[i])) {
        if (std::optional<Stamp> stamp = shape_->Match(parts->stamp)) entry = Entry{std::move(*stamp), parts->message};
      }
      if (entry && IsFollowUp(entry->message)) followUps_.push_back(i);
      if (entry && StartsWith(entry->message, kReceived)) received_.push_back(i);
      entries_.push_back(std::move(entry));
    }
    offsets_.push_back(offset);
    for (const std::size_t i : received_) {
      if (EndsOnItsLine(i)) oneLine_.push_back(i);
    }
  }

  // The received entry at line i is one line, the server's next line for it
  // right after.
  bool EndsOnItsLine(std::size_t i) const {
    const std::string_view text = entries_[i]->message.substr(kReceived.size());
    if (text == "quit") return QuitConfirmed(i + 1);
    return i + 1 < lines_.size() && entries_[i + 1] &&
           MayFollow(entries_[i + 1]->message, WithoutBraces(text)) && MessageAt(i + 1, FollowUpOf(text));
  }

  // Handles the line; returns the next one to look at.
  std::size_t ReadEntryAt(std::size_t i) {
    if (!entries_[i]) return i + 1;
    const std::string_view message = entries_[i]->message;
    if (StartsWith(message, kReceived)) return ReadReceived(i);
    if (StartsWith(message, kClicked) && IsIdentifier(message.substr(kClicked.size()))) {
      log_.clicks.push_back({i + 1, log_.instructions.size(), std::string(message.substr(kClicked.size()))});
    } else if (StartsWith(message, kUpBegin) && message.size() > kUpBegin.size() + kUpEnd.size() &&
               message.substr(message.size() - kUpEnd.size()) == kUpEnd) {
      ++log_.connections;
    }
    return i + 1;
  }

  // The text of a received entry that began at line i and ends before line e.
  std::string TextBetween(std::size_t i, std::size_t e) const {
    std::string text(entries_[i]->message.substr(kReceived.size()));
    for (std::size_t k = i + 1; k < e; ++k) text.append(lineEnd_).append(lines_[k]);
    return text;
  }

  // A received entry: it ends where the server's next line for its text
  // begins. That line comes before the next received entry that ends on its
  // own line (a text with line breaks cannot hold one, unless it holds both
  // of its lines exactly as the server writes them), and no other received
  // entry between would end there as well (a line inside a later entry that
  // repeats an instruction, taken from there, could reach the next one's).
  std::size_t ReadReceived(std::size_t i) {
    const std::string_view first = entries_[i]->message.substr(kReceived.size());
    if (std::binary_search(oneLine_.begin(), oneLine_.end(), i)) {
      Record(i, std::string(first));
      return i + 1;
    }
    const std::string debracedFirst = WithoutBraces(first);
    const auto next = std::upper_bound(oneLine_.begin(), oneLine_.end(), i);
    const std::size_t before = next == oneLine_.end() ? lines_.size() : *next;
    // The server reads at most so many bytes as one text: its follow-up is no further.
    const std::size_t textBegins = offsets_[i] + (lines_[i].size() - first.size());
    auto e = std::upper_bound(followUps_.begin(), followUps_.end(), i);
    for (; e != followUps_.end() && *e < before && offsets_[*e] - lineEnd_.size() - textBegins <= kMaxInstructionBytes;
         ++e) {
      if (!MayFollow(entries_[*e]->message, debracedFirst)) continue;
      std::string text = TextBetween(i, *e);
      if (MessageAt(*e, FollowUpOf(text)) && !ClaimedFromWithin(i, *e)) {
        Record(i, std::move(text));
        return *e;
      }
    }
    log_.unconfirmed.push_back(i + 1);
    return i + 1;
  }

  // A received entry after line i ends at line e too.
  bool ClaimedFromWithin(std::size_t i, std::size_t e) const {
    for (auto k = std::upper_bound(received_.begin(), received_.end(), i); k != received_.end() && *k < e; ++k) {
      const std::string_view first = entries_[*k]->message.substr(kReceived.size());
      if (MayFollow(entries_[e]->message, WithoutBraces(first)) && MessageAt(e, FollowUpOf(TextBetween(*k, e)))) {
        return true;
      }
    }
    return false;
  }

  // After quit the server closes: "Server deactivated", after any error of
  // its last sends.
  bool QuitConfirmed(std::size_t next) const {
    if (next == lines_.size() || !entries_[next]) return false;
    const std::string_view message = entries_[next]->message;
    return message == "Server deactivated" || StartsWith(message, "Server: ");
  }

  // The entry at line i holds exactly this message, over as many lines as it
  // has line breaks.
  bool MessageAt(std::size_t i, std::string_view message) const {
    const std::vector<std::string_view> parts = SplitLines(message, lineEnd_, true);
    if (i + parts.size() > lines_.size() || entries_[i]->message != parts[0]) return false;
    for (std::size_t k = 1; k < parts.size(); ++k) {
      if (lines_[i + k] != parts[k]) return false;
    }
    return true;
  }

  void Record(std::size_t i, std::string text) {
    if (text.empty()) return;
    log_.instructions.push_back({i + 1, entries_[i]->stamp, std::move(text)});
  }

  std::string_view lineEnd_;
  std::vector<std::string_view> lines_;
  std::optional<StampShape> shape_;
  std::vector<std::optional<Entry>> entries_;  // by line: what begins like an entry
  std::vector<std::size_t> offsets_;           // by line, and the end of the text
  std::vector<std::size_t> followUps_;         // lines of "command: " and "Wrong instruction format: "
  std::vector<std::size_t> received_;          // lines of "Received: "
  std::vector<std::size_t> oneLine_;           // those that end on their own line
  ServerLog log_;
};

}  // namespace

ServerLog ReadServerLog(std::string_view text) { return Reader(text).Read(); }

}  // namespace tobrel::cli
