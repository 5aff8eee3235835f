/*
 * Sends an instruction, then pumps the connection until the outcome expected of it, a deadline or
 * a close. ReadOnce feeds the parser, and Dispatch turns each finished message into flags, a
 * counter and a call on the sink; the waits look at this state through PumpUntil. A notification
 * carries no end mark, so an open one is flushed once no data has come for timing_.settle. A close
 * is kept in closed_, which ends later waits and makes a further Exchange throw.
 */
#include "cli/Session.h"

#include <algorithm>

#include "cli/Errors.h"

namespace tobrel::cli {

namespace {

// A wait without deadline still wakes up now and then; nothing depends on it.
constexpr int kLongestWaitMs = 60000;

// Rounds up, so that 0.4 ms left becomes a wait of 1 ms and not a run of zero waits up to the
// deadline. A time already past gives 0.
int CeilMs(std::chrono::steady_clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, kLongestWaitMs));
}

// Cuts by bytes: 81 bytes show the first 80 and three dots, 80 are shown whole.
std::string Quoted(std::string_view instruction) {
  constexpr std::size_t kShown = 80;
  std::string text(instruction.substr(0, kShown));
  if (instruction.size() > kShown) text += "...";
  return "\"" + text + "\"";
}

std::string Ms(std::chrono::milliseconds d) { return std::to_string(d.count()) + " ms"; }

}  // namespace

Session::Session(Connection& connection, MessageSink& sink, Timing timing)
    : connection_(connection), sink_(sink), timing_(timing) {}

void Session::Exchange(std::string_view instruction) {
  // Both refusals come before any state changes, so LastReply() still belongs to the exchange
  // before.
  if (instruction.size() > kMaxInstructionBytes) {
    throw CliError(ExitCode::kInput, "instruction of " + std::to_string(instruction.size()) +
                                         " bytes not sent: the server reads at most " +
                                         std::to_string(kMaxInstructionBytes) + " bytes as one instruction");
  }
  if (closed_) ThrowClosed("before sending " + Quoted(instruction));

  const Outcome outcome = ExpectsReply(instruction);
  StopAwaiting();  // an earlier exchange may have ended in a time-out
  if (outcome != Outcome::kNoReply) Await(instruction);
  // A true left over from the previous exchange would end the wait below at once.
  replied_ = false;
  lastReply_.reset();
  connection_.Send(instruction);
  const auto start = Clock::now();
  auto replied = [this] { return replied_; };

  switch (outcome) {
    case Outcome::kReply:
      // False means either closed or out of time; closed_ tells which, so it is tested before the
      // time-out is reported.
      if (!PumpUntil(replied, start + timing_.replyTimeout)) {
        if (closed_) ThrowClosed("before the reply to " + Quoted(instruction));
        std::string message = "no reply within " + Ms(timing_.replyTimeout) + " to " + Quoted(instruction);
        if (!greeted_) {
          message += "; no greeting came either: another client is probably connected, and the server "
                     "sends every reply to the client that connected first";
        }
        throw CliError(ExitCode::kTimeout, message);
      }
      break;
    case Outcome::kMaybeReply:
      // Two stages: the quiet time covers only the first sign of a reply, and one that has begun
      // gets the full reply timeout, counted from the same start. With 300 and 5000 ms, a reply
      // that begins at 250 ms has 4750 ms left to end.
      PumpUntil([this] { return replied_ || parser_.ReplyInProgress(); }, start + timing_.quietTime);
      if (!replied_ && parser_.ReplyInProgress() && !PumpUntil(replied, start + timing_.replyTimeout)) {
        if (closed_) ThrowClosed("before the reply to " + Quoted(instruction) + " was complete");
        throw CliError(ExitCode::kTimeout,
                       "the reply to " + Quoted(instruction) + " did not end within " + Ms(timing_.replyTimeout));
      }
      if (!replied_) {
        // Silence is an allowed outcome only while the connection is open.
        if (closed_) ThrowClosed("before any reply to " + Quoted(instruction));
        sink_.OnNoReply(outcome, greeted_);
      }
      break;
    case Outcome::kNoReply:
      // The condition never holds, so the whole quiet time is spent passing on what arrives. A
      // close cuts it short without an error here; the next Exchange reports it.
      PumpUntil([] { return false; }, start + timing_.quietTime);
      sink_.OnNoReply(outcome, greeted_);
      break;
    case Outcome::kQuit:
      // The reply goes to the first client only; the close reaches every one.
      if (!PumpUntil([this] { return closed_; }, start + timing_.replyTimeout)) {
        throw CliError(ExitCode::kTimeout, "the server did not close the connection within " +
                                               Ms(timing_.replyTimeout) + " after quit");
      }
      break;
  }
  // Skipped when a case throws: after a time-out the session still awaits, so a late reply can
  // count as the answer until the next Exchange begins.
  StopAwaiting();
}

// Counts from the start of the session: with 3 already in and a count of 5, two more are awaited.
void Session::WaitForEvents(std::size_t count, std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  if (PumpUntil([&] { return events_ >= count; }, deadline)) return;
  const std::string got = std::to_string(events_) + " of " + std::to_string(count) + " click notifications";
  if (closed_) ThrowClosed("while waiting for click notifications (" + got + " arrived)");
  // Without a timeout PumpUntil fails only on a close, which has thrown above, so *timeout is set
  // here.
  throw CliError(ExitCode::kTimeout, "only " + got + " arrived within " + Ms(*timeout));
}

void Session::Settle() {
  if (!closed_) PumpUntil([] { return false; }, Clock::now() + timing_.settle);
  if (parser_.HasOpenNotification()) {
    parser_.Flush();
    Dispatch();
  }
}

// Returns early once the connection has closed.
void Session::Pause(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, Clock::now() + duration);
}

// A zero timeout keeps a caller that runs its own poll loop from blocking here.
void Session::OnReadable() { ReadOnce(0); }

// With settle at 20 ms and the last data 5.5 ms ago, 14.5 ms remain and 15 is returned; 0 means
// due now.
int Session::QuietDueInMs() const {
  if (!parser_.HasOpenNotification()) return -1;
  return CeilMs(lastData_ + timing_.settle - Clock::now());
}

// Checked again because data may have arrived since the caller set its timer, which moves the due
// time or leaves nothing open.
void Session::OnQuiet() {
  if (QuietDueInMs() != 0) return;
  parser_.Flush();
  Dispatch();
}

bool Session::PumpUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    // Tested before the close and the deadline, so a condition met by the last bytes read still
    // counts as success.
    if (done()) return true;
    if (closed_) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    int wait = deadline == Clock::time_point::max() ? kLongestWaitMs : CeilMs(deadline - now);
    const int quiet = QuietDueInMs();
    if (quiet == 0) {
      OnQuiet();
      continue;
    }
    // Wakes in time to finish an open notification, even when the deadline is far off.
    if (quiet > 0) wait = std::min(wait, quiet);
    ReadOnce(wait);
  }
}

void Session::ReadOnce(int timeoutMs) {
  std::string chunk;
  switch (connection_.Read(chunk, timeoutMs)) {
    case Connection::ReadResult::kData:
      lastData_ = Clock::now();
      parser_.Feed(chunk);
      break;
    case Connection::ReadResult::kTimeout:
      return;
    case Connection::ReadResult::kClosed:
      closed_ = true;
      // The end of the stream may release further messages, so this case goes on to Dispatch as
      // well.
      parser_.EndOfStream();
      break;
  }
  Dispatch();
}

void Session::Dispatch() {
  while (parser_.HasMessage()) {
    Message m = parser_.Next();
    switch (m.kind) {
      case Message::Kind::kGreeting:
        greeted_ = true;
        sink_.OnGreeting(m.text);
        break;
      case Message::Kind::kReply:
        if (awaiting_) {
          replied_ = true;
          lastReply_ = m.text;
          // Done before the sink is called, so a second reply in the same chunk is passed on as a
          // stray one.
          StopAwaiting();
          sink_.OnReply(m.text);
        } else {
          sink_.OnStrayReply(m.text);
        }
        break;
      case Message::Kind::kEvent:
        ++events_;
        sink_.OnEvent(m.text);
        break;
      case Message::Kind::kFarewell:
        farewell_ = true;
        sink_.OnFarewell();
        break;
      case Message::Kind::kFragment:
        sink_.OnFragment(m.text);
        break;
    }
  }
}

// The flag here and the parser's own state must change together, here and in StopAwaiting.
void Session::Await(std::string_view instruction) {
  awaiting_ = true;
  parser_.AwaitReplyTo(instruction);
}

void Session::StopAwaiting() {
  awaiting_ = false;
  parser_.StopAwaiting();
}

void Session::ThrowClosed(const std::string& what) const {
  const std::string who = farewell_ ? "the server closed the connection (it said exit)"
                                    : "the connection to the server was closed";
  throw CliError(ExitCode::kConnectionLost, who + " " + what);
}

}  // namespace tobrel::cli
