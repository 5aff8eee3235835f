// JSON lines on a connection: opt-in, framing, bounds and replies (see JsonLines.h).
#include "app/JsonLines.h"

#include <algorithm>

#include "app/JsonErrors.h"
#include "protocol/wire/LineBuffer.h"
#include "toolkit/controls/Forms.h"
#include "util/common.h"

using wire::TJsonValue;

// What a JSON connection keeps: its unfinished line. Registered with the
// sessions of all connections for the bound on held input.
struct TJsonLines::TSession : TLSocket::TAttachment {
  // The session belongs to the connection's Attachment and can outlive the TJsonLines object. It
  // therefore shares ownership of the list, so that its destructor still has a list to leave.
  TSession(TLSocket& connection, std::shared_ptr<TSessions> all, size_t maxLine);
  ~TSession() override;
  TLSocket& Connection;
  std::shared_ptr<TSessions> All;
  wire::TLineBuffer Lines;
  TJsonWatchList Watches;
  TJsonDialogList Dialogs;
};

// The pointers do not own: each session enters itself when constructed and takes itself out when
// destroyed, so an entry here is a live session.
struct TJsonLines::TSessions {
  std::vector<TSession*> Open;
};

TJsonLines::TSession::TSession(TLSocket& connection, std::shared_ptr<TSessions> all, size_t maxLine)
    : Connection(connection), All(std::move(all)), Lines(maxLine) {
  All->Open.push_back(this);
}

TJsonLines::TSession::~TSession() { std::erase(All->Open, this); }

namespace {

// `outcome` is the key "ok" or "error". The id is null where no request could be read from the
// line.
TJsonValue ReplyLine(TJsonValue id, const char* outcome, TJsonValue body) {
  TJsonValue reply;
  reply.Add("id", std::move(id)).Add(outcome, std::move(body));
  return reply;
}

// Marks a request as running for as long as it lives, so that the events its
// own changes raise are not sent, also when it fails.
class TRunningRequest {
 public:
  // The destructor sets the flag to false rather than to its former value, so two of these must
  // not be nested on one flag.
  explicit TRunningRequest(bool& running) : running_(running) { running_ = true; }
  ~TRunningRequest() { running_ = false; }
  TRunningRequest(const TRunningRequest&) = delete;
  TRunningRequest& operator=(const TRunningRequest&) = delete;

 private:
  bool& running_;
};

void AppendLine(std::string& out, const TJsonValue& value) {
  wire::AppendJson(out, value);
  out += '\n';
}

}  // namespace

// The sink captures `this`, and sink_ is its one lasting owner. The widgets' signals hold it
// weakly, so they stop calling in here once this object is gone.
TJsonLines::TJsonLines(TLTCPComponent& server, TEndpoint& endpoint, TJsonOps& ops, std::function<void()> quit,
                       TJsonLimits limits)
    : server_(server),
      endpoint_(endpoint),
      ops_(ops),
      quit_(std::move(quit)),
      limits_(limits),
      sessions_(std::make_shared<TSessions>()),
      sink_(std::make_shared<TJsonEventSink>(
          [this](const TControl& sender, std::string_view kind, const TJsonValue& extra) { Notify(sender, kind, extra); })),
      dialogs_(ops.MainWindow()) {}

TJsonLines::~TJsonLines() {
  // The dialogs' answers would go through this object.
  for (TSession* session : sessions_->Open) session->Dialogs.CloseAll();
}

std::string TJsonLines::GreetingLine() {
  TJsonValue greeting;
  greeting.Add("protocol", "json").Add("version", 1).Add("server", TOBREL_VERSION).Add("features", TJsonOps::Features());
  std::string line;
  AppendLine(line, greeting);
  return line;
}

// The bare opt-in gives 20, with LF 21 and with CR LF 22. Any other text right after it, a lone CR
// included, gives 0, and the connection is not opted in.
size_t TJsonLines::OptInLength(std::string_view firstRead) {
  if (!firstRead.starts_with(kOptIn)) return 0;
  const std::string_view after = firstRead.substr(kOptIn.size());
  if (after.empty()) return kOptIn.size();
  if (after.starts_with("\n")) return kOptIn.size() + 1;
  if (after.starts_with("\r\n")) return kOptIn.size() + 2;
  return 0;
}

// A session in the Attachment marks a connection that already speaks JSON lines, so later reads
// skip the opt-in test. On a first read, bytes behind the opt-in line are fed at once, since a
// client may send its first requests together with it.
bool TJsonLines::Receive(TLSocket& connection, std::string_view bytes, bool firstRead) {
  if (auto* session = dynamic_cast<TSession*>(connection.Attachment.get())) {
    Feed(*session, bytes);
    return true;
  }
  if (!firstRead || !connection.SpeaksText()) return false;
  const size_t optIn = OptInLength(bytes);
  if (optIn == 0) return false;
  OptIn(connection);
  auto* session = static_cast<TSession*>(connection.Attachment.get());
  Feed(*session, bytes.substr(optIn));
  return true;
}

// The session must be attached before this returns, because Receive fetches it from the
// Attachment. The greeting is sent here, ahead of the feeding of any request, so it comes before
// the first reply.
void TJsonLines::OptIn(TLSocket& connection) {
  LogMsg("Received: " + std::string(kOptIn));
  server_.LeaveTextProtocol(connection);
  connection.Attachment = std::make_unique<TSession>(connection, sessions_, limits_.MaxLine);
  LogMsg("Connection to client with IP " + connection.GetPeerAddress() + " speaks JSON lines");
  endpoint_.Send(TSendTarget::Connection(connection), GreetingLine());
}

// Takes the lines completed by this read and gathers their replies in one string. The steps after
// the loop have a fixed order: send what is left, then quit, then bound the held input.
void TJsonLines::Feed(TSession& session, std::string_view bytes) {
  TLSocket& connection = session.Connection;
  std::string replies;
  bool quit = false;
  session.Lines.Feed(
      bytes,
      [&](std::string_view line) {
        const bool goOn = HandleLine(session, line, replies, quit);
        // Tested after a reply has been appended, so a batch can pass MaxBatch by up to one reply;
        // a single large reply goes out whole.
        if (replies.size() >= limits_.MaxBatch) Send(connection, replies);
        // The send above may have ended the connection; the rest of the read is then not run.
        return goOn && connection.Connected();
      },
      [&] {
        LogMsg("JSON line from " + connection.GetPeerAddress() + " longer than " + std::to_string(limits_.MaxLine) +
               " bytes: skipped to its end");
        TJsonValue error;
        error.Add("code", json_code::kLineTooLong)
            .Add("message", "Line longer than " + std::to_string(limits_.MaxLine) + " bytes");
        // The overlong line was never parsed, so its id is unknown and the reply carries null. The
        // lines after it are still served.
        AppendLine(replies, ReplyLine(TJsonValue(), "error", std::move(error)));
        return connection.Connected();
      });
  // Has to come before quit_, or the client would not get the reply to its quit.
  Send(connection, replies);
  if (quit) {
    quit_();
    return;
  }
  // Comes last because it may close this very connection.
  KeepHeldInputBounded();
}

// Each line gets one reply, in either outcome: exceptions from running the request are turned into
// an error reply here and do not reach the line buffer.
bool TJsonLines::HandleLine(TSession& session, std::string_view line, std::string& replies, bool& quit) {
  LogMsg("Received: " + std::string(line));
  TJsonValue request;
  wire::TJsonParseError parseError;
  if (!wire::ParseJson(line, request, parseError)) {
    TJsonValue error;
    error.Add("code", json_code::kInvalidJson)
        .Add("message", "Invalid JSON at byte " + std::to_string(parseError.Offset) + ": " + parseError.Message);
    AppendLine(replies, ReplyLine(TJsonValue(), "error", std::move(error)));
    return true;
  }
  const TJsonValue* id = request.Find("id");
  // Copied before the try block so that the catch can answer with the same id.
  TJsonValue idValue = id ? *id : TJsonValue();
  try {
    if (!request.IsObject()) throw EJsonRequestError(json_code::kInvalidJson, "A request is a JSON object");
    const TJsonValue* op = request.Find("op");
    // Stays empty when `op` is absent or no string. Such a request falls through to Run, which
    // raises the fitting error from its own check of the field.
    const std::string_view opName = op && op->IsString() ? std::string_view(op->AsString()) : std::string_view();
    TJsonValue ok;
    {
      // The flag is shared by all connections, so a change made by one client's request raises no
      // event for the others either. The inner scope clears it before the reply is written.
      const TRunningRequest running(runningRequest_);
      if (opName == "watch" || opName == "unwatch") {
        ok = Watch(session, request, opName == "watch");
      } else if (opName == "dialog") {
        ok = OpenDialog(session, request);
      } else {
        ok = ops_.Run(request);
      }
    }
    AppendLine(replies, ReplyLine(std::move(idValue), "ok", std::move(ok)));
    // Reached only after the request succeeded. Returning false leaves any lines behind the quit
    // unrun.
    if (opName == "quit") {
      quit = true;
      return false;
    }
  } catch (const std::exception& failure) {
    AppendLine(replies, ReplyLine(std::move(idValue), "error", ErrorReply(failure)));
  }
  return true;
}

TJsonValue TJsonLines::Watch(TSession& session, const TJsonValue& request, bool watch) {
  LogMsg(watch ? "command: watch" : "command: unwatch");
  auto* widget = dynamic_cast<TControl*>(&ops_.Target(request));
  LogMsg((watch ? "watch: " : "unwatch: ") + (widget ? widget->Name() : std::string()));
  // The kinds are checked before the test for a null widget, so a bad list of kinds is an error
  // also for a target that is no control; with good kinds such a target gets an empty ok and no
  // watch.
  const std::vector<std::string> kinds = TJsonWatchList::CheckedKinds(request, dynamic_cast<TForm*>(widget) != nullptr);
  if (!widget) return TJsonValue::EmptyObject();
  if (watch) {
    // Connecting again does nothing for a widget already connected. Unwatch leaves the signals in
    // place: the event still reaches Notify, which finds no watcher and sends nothing.
    ConnectJsonEvents(*widget, sink_);
    session.Watches.Watch(*widget, kinds);
  } else {
    session.Watches.Unwatch(*widget, kinds);
  }
  return TJsonValue::EmptyObject();
}

// The answer comes later, outside this request, so the callback keeps a reference to the
// connection and a pointer to this object. The dialog list lives in the session, and the
// destructor of TJsonLines closes the dialogs of all open sessions first.
TJsonValue TJsonLines::OpenDialog(TSession& session, const TJsonValue& request) {
  TLSocket& connection = session.Connection;
  return dialogs_.Open(request, session.Dialogs, [this, &connection](const std::string& line) {
    if (connection.Connected()) endpoint_.Send(TSendTarget::Connection(connection), line);
  });
}

void TJsonLines::Notify(const TControl& sender, std::string_view kind, const TJsonValue& extra) {
  if (runningRequest_) return;
  std::string line;
  for (TSession* session : sessions_->Open) {
    if (!session->Connection.Connected() || !session->Watches.Watches(sender, kind)) continue;
    // Built for the first watcher found and reused for the others; with no watcher no JSON is
    // written.
    if (line.empty()) line = EventLine(kind, sender.Name(), extra);
    endpoint_.Send(TSendTarget::Connection(session->Connection), line);
  }
}

// Unlike Notify this does not look at runningRequest_. A result of 0 means that no client was
// told.
int TJsonLines::NotifyCloseRequest(const TControl& window) {
  int told = 0;
  std::string line;
  for (TSession* session : sessions_->Open) {
    if (!session->Connection.Connected() || !session->Watches.Watches(window, "close")) continue;
    if (line.empty()) line = EventLine("close", window.Name(), TJsonValue());
    endpoint_.Send(TSendTarget::Connection(session->Connection), line);
    ++told;
  }
  if (told > 0)
    LogMsg("Close request of " + window.Name() + " sent to " + std::to_string(told) + " JSON connection" +
           (told == 1 ? "" : "s") + "; the window stays open");
  return told;
}

// The dialogs of all sessions are closed before the first exit line is sent. The exit line needs
// no watch.
void TJsonLines::NotifyExit(const std::string& windowName) {
  for (TSession* session : sessions_->Open) session->Dialogs.CloseAll();
  const std::string line = EventLine("exit", windowName, TJsonValue());
  for (TSession* session : sessions_->Open) {
    if (session->Connection.Connected()) endpoint_.Send(TSendTarget::Connection(session->Connection), line);
  }
}

// Emptying the string lets Feed go on gathering into it after a full batch.
void TJsonLines::Send(TLSocket& connection, std::string& replies) {
  if (replies.empty()) return;
  endpoint_.Send(TSendTarget::Connection(connection), replies);
  replies.clear();
}

// Drops the connection with the longest unfinished line until the total fits. With a limit of 64
// and lines of 30, 25 and 20 held, the total of 75 costs the first its connection, and the
// remaining 45 fit.
void TJsonLines::KeepHeldInputBounded() {
  auto& open = sessions_->Open;
  for (;;) {
    size_t held = 0;
    for (TSession* session : open) held += session->Connection.Connected() ? session->Lines.Held() : 0;
    if (held <= limits_.MaxHeldInput) return;
    // The list cannot be empty here, since the total would then be 0 and the loop would have
    // returned.
    TSession* longest = *std::max_element(open.begin(), open.end(), [](TSession* a, TSession* b) {
      return a->Lines.Held() < b->Lines.Held();
    });
    LogMsg("Connection to client with IP " + longest->Connection.GetPeerAddress() +
           " dropped: unfinished JSON lines of all connections passed " + std::to_string(limits_.MaxHeldInput) +
           " bytes, and its line was the longest");
    // Cleared before the close so that the line no longer counts, even if the session stays in the
    // list for a while. Each round therefore lowers what is held, and the loop ends.
    longest->Lines.Clear();
    server_.CloseConnection(longest->Connection);
  }
}
