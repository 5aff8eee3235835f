#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Connection.h"
#include "cli/Protocol.h"

namespace tobrel::cli {

// Where a session puts what the server says.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void OnGreeting(const std::string& text) = 0;
  // The reply to the instruction just sent.
  virtual void OnReply(const std::string& text) = 0;
  // A reply that nothing waited for (late, or caused by another client).
  virtual void OnStrayReply(const std::string& text) = 0;
  virtual void OnEvent(const std::string& text) = 0;
  virtual void OnFarewell() = 0;
  // Bytes that formed no message before the connection closed.
  virtual void OnFragment(const std::string& text) = 0;
  // The instruction was answered by silence, as its outcome allowed;
  // `greeted` tells whether this connection is the current client's.
  virtual void OnNoReply(Outcome outcome, bool greeted) = 0;
};

struct Timing {
  std::chrono::milliseconds replyTimeout{5000};
  // How long an instruction that gets no reply (or may get none) is given.
  std::chrono::milliseconds quietTime{300};
  // How long the connection must stay quiet before an open notification counts
  // as complete.
  std::chrono::milliseconds settle{20};
};

// One conversation with the server: sends instructions one at a time, waits
// for each outcome and hands every message to the sink as it arrives.
class Session {
 public:
  Session(Connection& connection, MessageSink& sink, Timing timing);

  // Sends one instruction (one write) and waits for its outcome: its reply,
  // or the quiet time when it gets none or may get none. After quit, waits for
  // the server to close. Throws CliError: kTimeout when a reply due does not
  // come in time, kConnectionLost when the connection is or gets closed
  // first, kInput when the instruction is longer than the server reads.
  void Exchange(std::string_view instruction);

  // Waits until `count` notifications have arrived since the start, within
  // the timeout when one is given. Throws kTimeout or kConnectionLost.
  void WaitForEvents(std::size_t count, std::optional<std::chrono::milliseconds> timeout);

  // Takes in whatever is still on its way (the connection quiet for the
  // settling time) and finishes an open notification.
  void Settle();

  // Takes in and shows what arrives for the given time (a pause between
  // instructions). Throws nothing; Closed() tells of a close meanwhile.
  void Pause(std::chrono::milliseconds duration);

  // For a caller that polls the connection itself.
  int Fd() const { return connection_.Fd(); }
  void OnReadable();
  // How long the caller may wait before OnQuiet() is due; -1 for no limit.
  int QuietDueInMs() const;
  void OnQuiet();

  // The reply that the last Exchange got; nothing when it got none.
  const std::optional<std::string>& LastReply() const { return lastReply_; }

  bool Closed() const { return closed_; }
  bool Greeted() const { return greeted_; }
  bool SaidFarewell() const { return farewell_; }
  std::size_t EventCount() const { return events_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Reads and dispatches until the condition holds (true), the deadline has
  // passed or the connection has closed (false).
  bool PumpUntil(const std::function<bool()>& done, Clock::time_point deadline);
  void ReadOnce(int timeoutMs);
  void Dispatch();
  void Await(std::string_view instruction);
  void StopAwaiting();
  [[noreturn]] void ThrowClosed(const std::string& what) const;

  Connection& connection_;
  MessageSink& sink_;
  Timing timing_;
  StreamParser parser_;
  Clock::time_point lastData_{};
  bool awaiting_ = false;
  bool replied_ = false;
  std::optional<std::string> lastReply_;
  bool greeted_ = false;
  bool farewell_ = false;
  bool closed_ = false;
  std::size_t events_ = 0;
};

}  // namespace tobrel::cli
