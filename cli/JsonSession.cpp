// A JSON-lines conversation with the server: the opt-in, then request lines
// each answered by one reply line, with event lines between them.
#include "cli/JsonSession.h"

#include "cli/Errors.h"
#include "cli/JsonRequests.h"

namespace tobrel::cli {

namespace {

// The time left is rounded up, so 0.4 ms still gives a wait of 1 ms; rounded down it would give 0,
// and the caller's loop would spin until the deadline. A deadline already past gives 0 and no
// negative number, since WaitForEvents uses -1 for a wait without a limit.
int MsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

JsonSession::JsonSession(Connection& connection, JsonSink& sink, std::chrono::milliseconds replyTimeout)
    : connection_(connection), sink_(sink), replyTimeout_(replyTimeout) {}

void JsonSession::OptIn() {
  connection_.Send(std::string(kJsonOptIn) + "\n");
  // Fixed once before the loop, so other text arriving from the server does not extend the wait.
  const auto deadline = Clock::now() + replyTimeout_;
  std::string received;
  for (;;) {
    // All bytes so far are looked at again on each pass, because the answer may be split over
    // several reads.
    const OptInAnswer answer = ReadOptInAnswer(received);
    switch (answer.state) {
      case OptInAnswer::State::kAccepted:
        greeting_ = answer.line;
        // These bytes came with the greeting and no later Read brings them again, so whole lines
        // among them are dispatched now and an unfinished one stays in pending_.
        pending_ = answer.rest;
        Dispatch();
        return;
      case OptInAnswer::State::kUnsupported:
        throw CliError(ExitCode::kNoJson,
                       "the server does not speak JSON lines: it answered 'Unsupported command' to '" +
                           std::string(kJsonOptIn) + "' (a server older than the JSON-lines mode)");
      case OptInAnswer::State::kUnexpected:
        throw CliError(ExitCode::kNoJson, "the server answered '" + std::string(kJsonOptIn) +
                                              "' with a line that is not its JSON greeting: " + answer.line);
      case OptInAnswer::State::kIncomplete:
        break;
    }
    std::string chunk;
    const auto result = connection_.Read(chunk, MsUntil(deadline));
    if (result == Connection::ReadResult::kClosed) {
      closed_ = true;
      throw CliError(ExitCode::kConnectionLost, "the server closed the connection before it answered '" +
                                                    std::string(kJsonOptIn) + "'");
    }
    if (result == Connection::ReadResult::kTimeout) {
      throw CliError(ExitCode::kNoJson,
                     "no answer to '" + std::string(kJsonOptIn) + "' within " + std::to_string(replyTimeout_.count()) +
                         " ms: the server does not speak JSON lines (a server without the mode answers only "
                         "its current client)");
    }
    received += chunk;
  }
}

// The wait ends when Dispatch clears awaiting_, which the first line that is no event does; events
// in between go to the sink and leave the wait running.
void JsonSession::Exchange(std::string_view line) {
  if (closed_) throw CliError(ExitCode::kConnectionLost, "the connection to the server was closed");
  connection_.Send(std::string(line) + "\n");
  awaiting_ = true;
  const auto deadline = Clock::now() + replyTimeout_;
  while (awaiting_) {
    // Tested before the deadline, so a closed connection is reported as lost even when the time
    // has run out as well.
    if (closed_) throw CliError(ExitCode::kConnectionLost, "the server closed the connection before it replied");
    if (Clock::now() >= deadline) {
      awaiting_ = false;
      throw CliError(ExitCode::kTimeout, "no reply within " + std::to_string(replyTimeout_.count()) + " ms");
    }
    ReadOnce(MsUntil(deadline));
  }
}

// Events that came during OptIn or an Exchange count too: with 3 already in events_, a count of 3
// returns at once, even on a closed connection.
void JsonSession::WaitForEvents(std::size_t count, std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  while (events_ < count) {
    if (closed_) {
      throw CliError(ExitCode::kConnectionLost, "the connection closed after " + std::to_string(events_) + " of " +
                                                    std::to_string(count) + " events");
    }
    if (timeout && Clock::now() >= deadline) {
      throw CliError(ExitCode::kTimeout, std::to_string(events_) + " of " + std::to_string(count) +
                                             " events arrived within " + std::to_string(timeout->count()) + " ms");
    }
    // Without a timeout the deadline is time_point::max(), too far off for the int that MsUntil
    // returns, so -1 is passed instead.
    ReadOnce(timeout ? MsUntil(deadline) : -1);
  }
}

// Each read that brings bytes starts the quiet time again: with 300 ms and chunks at 200 and 400
// ms, it ends at about 700 ms.
void JsonSession::Settle(std::chrono::milliseconds quiet) {
  while (!closed_ && ReadOnce(static_cast<int>(quiet.count()))) {
  }
}

void JsonSession::OnReadable() { ReadOnce(0); }

bool JsonSession::ReadOnce(int timeoutMs) {
  if (closed_) return false;
  std::string chunk;
  const auto result = connection_.Read(chunk, timeoutMs);
  if (result == Connection::ReadResult::kClosed) {
    closed_ = true;
    // Without its LF the tail may be cut short, so it is shown as a remark and not taken for a
    // reply.
    if (!pending_.empty()) sink_.OnRemark("the connection closed in the middle of a line: " + pending_);
    pending_.clear();
    return false;
  }
  if (result == Connection::ReadResult::kTimeout) return false;
  pending_ += chunk;
  Dispatch();
  return true;
}

void JsonSession::Dispatch() {
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    std::string line = pending_.substr(0, end);
    // Bytes after the last LF stay in pending_ until a later chunk completes the line.
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    switch (ClassifyJsonLine(line)) {
      case JsonLineKind::kEvent:
        ++events_;
        sink_.OnEvent(line);
        break;
      case JsonLineKind::kError:
        ++errorReplies_;
        [[fallthrough]];
      case JsonLineKind::kReply:
      // An unreadable line ends the wait in Exchange too, which would otherwise run into its
      // timeout, but it is not counted in errorReplies_.
      case JsonLineKind::kUnreadable:
        sink_.OnReply(line);
        awaiting_ = false;
        break;
    }
  }
}

}  // namespace tobrel::cli
