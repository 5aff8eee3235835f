// Request lines, the opt-in's answer and reply lines of tobrel-cli --json.
#include "cli/JsonRequests.h"

#include "cli/InstructionCheck.h"
#include "protocol/wire/Json.h"

namespace tobrel::cli {

namespace {

// Searched for as written, so an answer is recognised only when its protocol member comes first
// and no blank follows the brace.
constexpr std::string_view kAnswerStart = "{\"protocol\"";
constexpr std::string_view kUnsupported = "Unsupported command";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool HasLine(std::string_view text, std::string_view wanted) {
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) return false;  // an unfinished line tells nothing yet
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == wanted) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

JsonRequest JsonRequestIds::Prepare(std::string_view line) {
  const std::string_view text = Trimmed(line);
  if (!text.empty() && text.front() == kUncheckedMark) return {std::string(text.substr(1)), std::nullopt};
  wire::TJsonValue value;
  wire::TJsonParseError error;
  if (!wire::ParseJson(text, value, error)) {
    return {std::string(text), "not valid JSON at byte " + std::to_string(error.Offset + 1) + ": " + error.Message};
  }
  if (!value.IsObject()) {
    return {std::string(text), std::string("a request is a JSON object, not ") + wire::JsonKindName(value.Kind())};
  }
  // A request with an id of its own goes out without a new one and uses up no number from next_.
  if (value.Find("id")) return {std::string(text), std::nullopt};
  // The id goes in front, the rest of the line stays byte for byte.
  const std::string id = "\"id\":" + std::to_string(next_++);
  // With next_ at 7, {"op":"list"} becomes {"id":7,"op":"list"} and {} becomes {"id":7}, without a
  // comma because no member follows. Trimmed text that parsed as an object begins with its brace,
  // which is the one character dropped below.
  std::string out = "{" + id;
  if (!value.AsObject().empty()) out += ",";
  out.append(text.substr(1));
  return {out, std::nullopt};
}

// Works on everything received so far, so it can be called again as more arrives. Until the
// answer's line or the unsupported line is complete, the state stays as OptInAnswer starts out.
OptInAnswer ReadOptInAnswer(std::string_view received) {
  OptInAnswer answer;
  const std::size_t start = received.find(kAnswerStart);
  if (start == std::string_view::npos) {
    if (HasLine(received, kUnsupported)) answer.state = OptInAnswer::State::kUnsupported;
    return answer;
  }
  answer.skipped = std::string(received.substr(0, start));
  // An unsupported line ahead of the answer's start decides the outcome, whatever follows it.
  if (HasLine(answer.skipped, kUnsupported)) {
    answer.state = OptInAnswer::State::kUnsupported;
    return answer;
  }
  const std::size_t end = received.find('\n', start);
  if (end == std::string_view::npos) return answer;
  std::string_view line = received.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  answer.line = std::string(line);
  // Bytes that arrived behind the answer's line are handed back to the caller, so that messages
  // received along with it are not lost.
  answer.rest = std::string(received.substr(end + 1));
  wire::TJsonValue value;
  wire::TJsonParseError error;
  const bool json = wire::ParseJson(line, value, error);
  const wire::TJsonValue* protocol = json ? value.Find("protocol") : nullptr;
  const wire::TJsonValue* version = json ? value.Find("version") : nullptr;
  // Both members have to fit: {"protocol":"json","version":2} is kUnexpected, and so is a line
  // that does not parse, for which both pointers are null.
  const bool accepted = protocol && protocol->IsString() && protocol->AsString() == "json" && version &&
                        version->IsInteger() && version->AsInteger() == 1;
  answer.state = accepted ? OptInAnswer::State::kAccepted : OptInAnswer::State::kUnexpected;
  return answer;
}

JsonLineKind ClassifyJsonLine(std::string_view line) {
  wire::TJsonValue value;
  wire::TJsonParseError error;
  if (!wire::ParseJson(line, value, error) || !value.IsObject()) return JsonLineKind::kUnreadable;
  // The order matters for an object with both members: it counts as an event, not as an error.
  if (value.Find("event")) return JsonLineKind::kEvent;
  if (value.Find("error")) return JsonLineKind::kError;
  return JsonLineKind::kReply;
}

// Lines sent unchecked come through here too, so text that is not JSON is simply no quit.
bool IsQuitRequest(std::string_view line) {
  wire::TJsonValue value;
  wire::TJsonParseError error;
  if (!wire::ParseJson(line, value, error)) return false;
  const wire::TJsonValue* op = value.Find("op");
  return op && op->IsString() && op->AsString() == "quit";
}

}  // namespace tobrel::cli
