#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Connection.h"

namespace tobrel::cli {

// Where a JSON-lines conversation puts what the server says.
class JsonSink {
 public:
  virtual ~JsonSink() = default;
  virtual void OnReply(const std::string& line) = 0;
  virtual void OnEvent(const std::string& line) = 0;
  // A remark of the client itself.
  virtual void OnRemark(const std::string& text) = 0;
};

// A conversation in JSON lines: opts in, then sends one request line at a
// time and waits for its reply, handing every line to the sink as it comes.
// The server answers requests in order, so the next line that is no event
// is the reply to the request just sent.
class JsonSession {
 public:
  JsonSession(Connection& connection, JsonSink& sink, std::chrono::milliseconds replyTimeout);

  // Sends the opt-in as the connection's first line and waits for the
  // server's JSON greeting, skipping what comes before it. Throws CliError:
  // kNoJson when the server answers something else or nothing in time,
  // kConnectionLost when it closes first.
  void OptIn();
  // The server's JSON greeting line, once opted in.
  const std::string& Greeting() const { return greeting_; }

  // Sends the line (one write, LF added) and waits for its reply. Throws
  // CliError(kTimeout) when none comes in time, kConnectionLost when the
  // connection is or gets closed first.
  void Exchange(std::string_view line);

  // Waits until `count` events have arrived since the start, within the
  // timeout when one is given.
  void WaitForEvents(std::size_t count, std::optional<std::chrono::milliseconds> timeout);
  // Takes in what is still on its way: until the connection has been quiet
  // for `quiet`, or has closed.
  void Settle(std::chrono::milliseconds quiet);

  // For a caller that polls the connection itself.
  int Fd() const { return connection_.Fd(); }
  void OnReadable();

  bool Closed() const { return closed_; }
  // Replies that were errors, so far.
  std::size_t ErrorReplies() const { return errorReplies_; }
  std::size_t EventCount() const { return events_; }

 private:
  using Clock = std::chrono::steady_clock;
  // One read, waiting at most timeoutMs; false when nothing came.
  bool ReadOnce(int timeoutMs);
  void Dispatch();

  Connection& connection_;
  JsonSink& sink_;
  std::chrono::milliseconds replyTimeout_;
  std::string pending_;
  std::string greeting_;
  bool awaiting_ = false;
  bool closed_ = false;
  std::size_t errorReplies_ = 0;
  std::size_t events_ = 0;
};

}  // namespace tobrel::cli
