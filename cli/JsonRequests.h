#pragma once

// The lines of a JSON-lines conversation, as tobrel-cli --json handles them:
// a request line checked and given an id before it is sent, the server's
// answer to the opt-in found after whatever came before it, and a line from
// the server told apart as a reply or an event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tobrel::cli {

// The line that takes a connection out of the text protocol.
inline constexpr std::string_view kJsonOptIn = "tobrel protocol json";

// A request line made ready to send.
struct JsonRequest {
  std::string line;                    // what to send, without its line end
  std::optional<std::string> refusal;  // why it is not sent
};

// Gives the requests that have no id of their own the ids 1, 2, 3, ...
class JsonRequestIds {
 public:
  // A line that is one JSON object is sent as it is, with `"id":N` put in
  // front of its members when it has no id. A line that is not valid JSON,
  // or no object, is refused. A line that begins with the unchecked mark is
  // sent without the mark, as it is: no check, no id.
  JsonRequest Prepare(std::string_view line);

 private:
  std::int64_t next_ = 1;
};

// What the bytes received after the opt-in tell so far.
struct OptInAnswer {
  enum class State {
    kIncomplete,   // no whole answer yet
    kAccepted,     // the server speaks JSON lines from here on
    kUnsupported,  // it answered "Unsupported command": a server without the mode
    kUnexpected,   // an answer line that is not the JSON greeting
  };
  State state = State::kIncomplete;
  std::string line;   // the answer line (kAccepted, kUnexpected), without its line end
  std::string rest;   // kAccepted: the bytes after its line end, already JSON lines
  std::string skipped;  // what came before it (a greeting, a click text)
};

// Looks for the answer in everything received so far. Whatever precedes
// `{"protocol"` is skipped; a line "Unsupported command" before it is the
// refusal of a server that has no JSON mode.
OptInAnswer ReadOptInAnswer(std::string_view received);

// A line from the server, once opted in.
enum class JsonLineKind { kReply, kEvent, kError, kUnreadable };

// kError: a reply whose "error" member is there; kEvent: an object with an
// "event" member; kUnreadable: not a JSON object.
JsonLineKind ClassifyJsonLine(std::string_view line);

// A request whose op is quit: after its reply the server closes.
bool IsQuitRequest(std::string_view line);

}  // namespace tobrel::cli
