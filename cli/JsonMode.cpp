// tobrel-cli --json: request lines sent one at a time, each reply printed as
// the server wrote it, events as "** " and the line, remarks as "-- ".
#include "cli/JsonMode.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/JsonRequests.h"
#include "cli/JsonSession.h"
#include "cli/LineEditor.h"
#include "cli/PromptLoop.h"
#include "cli/ScriptSource.h"

namespace tobrel::cli {

namespace {

constexpr const char* kPrompt = "json> ";
// How long the connection must stay quiet after the last reply before the
// events that it raised count as all in.
constexpr std::chrono::milliseconds kSettle{20};

class ScriptSink : public JsonSink {
 public:
  void OnReply(const std::string& line) override { Print("", line); }
  void OnEvent(const std::string& line) override { Print("** ", line); }
  void OnRemark(const std::string& text) override { Print("-- ", text); }

 private:
  static void Print(const char* mark, const std::string& text) {
    std::fputs(mark, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

class PromptSink : public JsonSink {
 public:
  explicit PromptSink(LineEditor& editor) : editor_(editor) {}
  void OnReply(const std::string& line) override { editor_.Print("<- " + line); }
  void OnEvent(const std::string& line) override { editor_.Print("** " + line); }
  void OnRemark(const std::string& text) override { editor_.Print("-- " + text); }

 private:
  LineEditor& editor_;
};

}  // namespace

int RunJsonScript(const Options& options) {
  ScriptSource script(options.scriptFile.value_or("-"));
  Connection connection(options.host, options.port, options.replyTimeout);
  ScriptSink sink;
  JsonSession session(connection, sink, options.replyTimeout);
  session.OptIn();

  JsonRequestIds ids;
  bool quitSent = false;
  std::size_t refused = 0;
  while (auto line = script.NextInstruction()) {
    const JsonRequest request = ids.Prepare(*line);
    if (request.refusal) {
      // The rest of the script goes on: its requests do not depend on this
      // one's reply the way a text script's names do.
      sink.OnRemark("line " + std::to_string(script.Line()) + " not sent: " + *request.refusal);
      ++refused;
      continue;
    }
    quitSent = IsQuitRequest(request.line);
    session.Exchange(request.line);
    if (quitSent) break;
  }

  if (quitSent) {
    // The window closes after the reply; the server then closes the connection.
    session.Settle(options.replyTimeout);
  } else if (options.events > 0) {
    session.WaitForEvents(options.events, options.eventsTimeout);
  } else {
    session.Settle(kSettle);
  }
  if (refused > 0) {
    throw CliError(ExitCode::kInput, std::to_string(refused) + (refused == 1 ? " line was" : " lines were") +
                                         " not sent: not valid JSON requests");
  }
  if (session.ErrorReplies() > 0) {
    throw CliError(ExitCode::kErrorReply, std::to_string(session.ErrorReplies()) +
                                               (session.ErrorReplies() == 1 ? " reply was an error" : " replies were errors"));
  }
  return static_cast<int>(ExitCode::kOk);
}

int RunJsonInteractive(const Options& options) {
  Connection connection(options.host, options.port, options.replyTimeout);
  JsonSession* session = nullptr;

  // While the prompt waits, events appear above it as they come.
  auto waitForKey = [&session](int terminalFd) {
    for (;;) {
      const Readiness ready = WaitForInput(terminalFd, session->Fd(), -1);
      if (ready.server) session->OnReadable();
      if (session->Closed()) return false;
      if (ready.terminal) return true;
    }
  };
  auto noCompletion = [](std::string_view) { return Completion{}; };
  // A history of its own: text instructions are no JSON requests.
  const std::string textHistory = DefaultHistoryFile();
  LineEditor editor(kPrompt, textHistory.empty() ? textHistory : textHistory + "_json", waitForKey, noCompletion);
  PromptSink sink(editor);
  JsonSession conversation(connection, sink, options.replyTimeout);
  session = &conversation;
  conversation.OptIn();
  sink.OnReply(conversation.Greeting());

  JsonRequestIds ids;
  bool quitSent = false;
  auto send = [&](const std::string& line) -> std::optional<std::string> {
    const JsonRequest request = ids.Prepare(line);
    if (request.refusal) return request.refusal;
    quitSent = IsQuitRequest(request.line);
    try {
      conversation.Exchange(request.line);
    } catch (const CliError& e) {
      if (e.Code() != ExitCode::kTimeout) throw;
      sink.OnRemark(e.what());
    }
    return std::nullopt;
  };
  RunPromptLoop(editor, {.closed = [&conversation] { return conversation.Closed(); },
                         .send = send,
                         .remark = [&sink](const std::string& text) { sink.OnRemark(text); },
                         .uncheckedIsSent = "as it is"});
  if (conversation.Closed() && !quitSent) {
    throw CliError(ExitCode::kConnectionLost, "the connection to the server was closed");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
