#include "cli/Protocol.h"

#include <array>
#include <vector>

#include "protocol/wire/Replies.h"
#include "protocol/wire/SplitInstruction.h"

namespace tobrel::cli {

namespace {

constexpr std::string_view kClick = wire::kClick;
constexpr std::string_view kFarewell = wire::kExit;
constexpr std::string_view kGreeting = wire::WithoutLineEnd(wire::kReady);
constexpr std::string_view kLineEnd = wire::CRLF;

constexpr std::string_view kNotFound = wire::WithoutLineEnd(wire::kWidgetNotFound);

bool IsWhite(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

bool IsProperPrefixOf(std::string_view text, std::string_view word) {
  return text.size() < word.size() && word.starts_with(text);
}

// Tokens exactly as the server cuts them.
std::vector<std::string> Tokenize(std::string_view text) {
  std::vector<std::string> tokens;
  SplitInstruction(text, tokens);
  return tokens;
}

// Where the reply at the start of the text ends: the first CR LF outside double
// quotes. In the server's comma-text every double quote belongs to a quoted
// item, so counting them tells inside from outside.
std::size_t ReplyEnd(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && text[i] == '\r' && text[i + 1] == '\n') {
      return i;
    }
  }
  return std::string_view::npos;
}

// "click " + name + " " and nothing more: a notification with an empty value.
bool IsNameWithEmptyValue(std::string_view text) {
  if (!text.starts_with(kClick) || !text.ends_with(" ")) return false;
  std::string_view name = text.substr(kClick.size(), text.size() - kClick.size() - 1);
  if (name.empty() || !IsIdentifierStart(name.front())) return false;
  for (char c : name) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

// The first position after the start where another notification begins.
std::size_t NextNotificationStart(std::string_view event) {
  for (std::size_t p = event.find(kClick, 1); p != std::string_view::npos; p = event.find(kClick, p + 1)) {
    if (p + kClick.size() >= event.size() || !IsIdentifierStart(event[p + kClick.size()])) continue;
    if (!IsWhite(event[p - 1]) || IsNameWithEmptyValue(event.substr(0, p))) return p;
  }
  return std::string_view::npos;
}

// Where one of the fixed replies, CR LF included, follows the notification
// text at its first CR LF.
std::size_t FixedReplyStart(std::string_view event, const std::vector<std::string_view>& replies) {
  const std::size_t lineEnd = event.find(kLineEnd);
  if (lineEnd == std::string_view::npos) return std::string_view::npos;
  const std::string_view before = event.substr(0, lineEnd);
  for (std::string_view reply : replies) {
    if (before.size() > kClick.size() + reply.size() && before.ends_with(reply)) {
      return lineEnd - reply.size();
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view TrimInstruction(std::string_view instruction) {
  while (!instruction.empty() && IsWhite(instruction.back())) instruction.remove_suffix(1);
  return instruction;
}

std::size_t CountTokens(std::string_view instruction) { return Tokenize(TrimInstruction(instruction)).size(); }

Outcome ExpectsReply(std::string_view instruction) {
  const std::string_view trimmed = TrimInstruction(instruction);
  if (trimmed == "quit") return Outcome::kQuit;
  const std::vector<std::string> tokens = Tokenize(trimmed);
  if (tokens.size() != 3) return Outcome::kNoReply;
  return tokens.front() == "get" ? Outcome::kMaybeReply : Outcome::kReply;
}

std::vector<std::string_view> FixedRepliesTo(std::string_view instruction) {
  const std::string_view trimmed = TrimInstruction(instruction);
  if (trimmed == "quit") return {wire::WithoutLineEnd(wire::kExiting)};
  const std::vector<std::string> tokens = Tokenize(trimmed);
  if (tokens.size() != 3) return {};
  const std::string& command = tokens.front();
  if (command == "create") return {wire::WithoutLineEnd(wire::kUnregisteredComponent)};
  if (command == "set") return {wire::WithoutLineEnd(wire::kOk), kNotFound};
  if (command == "get") return {kNotFound};
  if (command == "destroy") return {wire::WithoutLineEnd(wire::kWidgetDestroyed), kNotFound};
  return {wire::WithoutLineEnd(wire::kUnsupportedCommand)};
}

void StreamParser::AwaitReplyTo(std::string_view instruction) {
  awaitingReply_ = true;
  fixedReplies_ = FixedRepliesTo(instruction);
}

void StreamParser::StopAwaiting() {
  awaitingReply_ = false;
  fixedReplies_.clear();
}

void StreamParser::Feed(std::string_view chunk) {
  if (chunk.empty()) return;
  if (eventOpen_) {
    if (StartsNewMessage(chunk)) {
      CloseNotification();
      buffer_.append(chunk);
    } else {
      event_.append(chunk);
      SplitOpenNotification();
    }
  } else {
    buffer_.append(chunk);
  }
  Parse();
}

void StreamParser::Flush() {
  CloseNotification();
  Parse();
}

void StreamParser::EndOfStream() {
  // The farewell is the last thing the server sends before it closes, so at the
  // end it also shows where a notification glued to it stops.
  if (eventOpen_ && event_.size() > kClick.size() + kFarewell.size() && event_.ends_with(kFarewell)) {
    event_.resize(event_.size() - kFarewell.size());
    CloseNotification();
    Emit(Message::Kind::kFarewell, std::string(kFarewell));
  }
  CloseNotification();
  Parse();
  if (!buffer_.empty()) {
    Emit(Message::Kind::kFragment, std::move(buffer_));
    buffer_.clear();
  }
}

Message StreamParser::Next() {
  Message m = std::move(ready_.front());
  ready_.pop_front();
  return m;
}

bool StreamParser::ReplyInProgress() const { return !buffer_.empty(); }

void StreamParser::Parse() {
  while (!eventOpen_ && !buffer_.empty()) {
    if (buffer_.starts_with(kClick)) {
      event_ = std::move(buffer_);
      buffer_.clear();
      eventOpen_ = true;
      SplitOpenNotification();
      continue;
    }
    if (buffer_.starts_with(kFarewell)) {
      buffer_.erase(0, kFarewell.size());
      Emit(Message::Kind::kFarewell, std::string(kFarewell));
      continue;
    }
    if (IsProperPrefixOf(buffer_, kClick) || IsProperPrefixOf(buffer_, kFarewell)) return;
    const std::size_t end = ReplyEnd(buffer_);
    if (end == std::string_view::npos) return;
    std::string text = buffer_.substr(0, end);
    buffer_.erase(0, end + kLineEnd.size());
    const auto kind = text == kGreeting ? Message::Kind::kGreeting : Message::Kind::kReply;
    Emit(kind, std::move(text));
  }
}

bool StreamParser::StartsNewMessage(std::string_view chunk) const {
  if (chunk.starts_with(kClick) || chunk.starts_with(kFarewell)) return true;
  // Another client's connection brings a greeting at any time.
  if (chunk.starts_with(kGreeting) && chunk.substr(kGreeting.size(), kLineEnd.size()) == kLineEnd) return true;
  if (!awaitingReply_ || ReplyEnd(chunk) == std::string_view::npos) return false;
  // A read that holds a whole reply begins a new message, unless the
  // notification runs on into it up to one of the fixed replies.
  return FixedReplyStart(event_ + std::string(chunk), fixedReplies_) == std::string_view::npos;
}

void StreamParser::SplitOpenNotification() {
  for (;;) {
    const std::size_t next = NextNotificationStart(event_);
    const std::size_t reply = FixedReplyStart(event_, fixedReplies_);
    if (next == std::string_view::npos && reply == std::string_view::npos) return;
    if (next < reply) {
      Emit(Message::Kind::kEvent, event_.substr(0, next));
      event_.erase(0, next);
      continue;
    }
    buffer_ = event_.substr(reply) + buffer_;
    event_.resize(reply);
    CloseNotification();
    return;
  }
}

void StreamParser::CloseNotification() {
  if (!eventOpen_) return;
  eventOpen_ = false;
  Emit(Message::Kind::kEvent, std::move(event_));
  event_.clear();
}

void StreamParser::Emit(Message::Kind kind, std::string text) { ready_.push_back(Message{kind, std::move(text)}); }

}  // namespace tobrel::cli
