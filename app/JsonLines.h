#pragma once
// JSON lines on a connection: the opt-in, the framing, the bounds on held
// input and the replies. A connection whose first read begins with the line
// "tobrel protocol json" (LF, CR LF or nothing after it) leaves the text
// protocol: it gets the greeting line {"protocol":"json",...} and from then
// on every line it sends is one request, answered by one reply line, in
// order. Lines are taken whatever the reads; the replies produced by one read
// go out in one send where they fit.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/JsonDialogs.h"
#include "app/JsonEvents.h"
#include "app/JsonOps.h"
#include "app/JsonWatches.h"
#include "protocol/Endpoint.h"
#include "toolkit/net/TcpComponent.h"

struct TJsonLimits {
  size_t MaxLine = 1024 * 1024;                 // a request line's bytes, without its line end
  size_t MaxHeldInput = 64 * 1024 * 1024;       // unfinished lines held for all connections together
  size_t MaxBatch = 8 * 1024 * 1024;            // reply bytes gathered into one send
};

class TJsonLines {
 public:
  static constexpr std::string_view kOptIn = "tobrel protocol json";

  // `quit` closes the window; it runs after a quit's reply has been sent.
  TJsonLines(TLTCPComponent& server, TEndpoint& endpoint, TJsonOps& ops, std::function<void()> quit,
             TJsonLimits limits = {});
  ~TJsonLines();

  // Takes a connection and the bytes just read from it, and whether that was
  // the connection's first read. True when the bytes belong to JSON lines
  // (the connection speaks them, or opts in now); the text protocol then
  // does not see them.
  bool Receive(TLSocket& connection, std::string_view bytes, bool firstRead);

  // The greeting line of a connection that opts in.
  static std::string GreetingLine();
  // The length of the opt-in line with its line end at the start of a first
  // read, or 0 when the read does not begin with it.
  static size_t OptInLength(std::string_view firstRead);

  // Sends the event line of `kind` for `sender` (with the fields of `extra`)
  // to every JSON connection that watches the widget for that kind. Nothing
  // while a JSON request runs: its own changes raise no event.
  void Notify(const TControl& sender, std::string_view kind, const wire::TJsonValue& extra = {});
  // The window system asks the window to close (its close button): sends
  // {"event":"close","name":<window>} to every JSON connection that watches
  // the window for close and returns how many; while one does, the window
  // stays open.
  int NotifyCloseRequest(const TControl& window);
  // Closes every open dialog unanswered and sends {"event":"exit","name":"Form1"}
  // to every JSON connection: the window closes, and the connections close
  // after it.
  void NotifyExit(const std::string& windowName);

 private:
  struct TSession;
  struct TSessions;
  void OptIn(TLSocket& connection);
  void Feed(TSession& session, std::string_view bytes);
  // One request line: logged, read, run; its reply line appended to `replies`.
  // False when the connection is to take no more (quit).
  bool HandleLine(TSession& session, std::string_view line, std::string& replies, bool& quit);
  // watch and unwatch, on the connection's own watch list.
  wire::TJsonValue Watch(TSession& session, const wire::TJsonValue& request, bool watch);
  // dialog: opened for the connection, which gets the answer.
  wire::TJsonValue OpenDialog(TSession& session, const wire::TJsonValue& request);
  void Send(TLSocket& connection, std::string& replies);
  void KeepHeldInputBounded();

  TLTCPComponent& server_;
  TEndpoint& endpoint_;
  TJsonOps& ops_;
  std::function<void()> quit_;
  TJsonLimits limits_;
  std::shared_ptr<TSessions> sessions_;
  bool runningRequest_ = false;
  // What the widgets a connection watches call; gone with this object.
  std::shared_ptr<TJsonEventSink> sink_;
  TJsonDialogs dialogs_;
};
