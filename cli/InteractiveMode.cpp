/*
 * Runs the prompt on one connection: typed lines are checked and sent, and what the server says
 * appears above the prompt. Each line goes through PrepareLine to Session::Exchange, and the
 * replies feed KnownWidgets, which the checks and tab completion both consult. While the editor
 * waits for a key, its callback also serves the connection. The objects depend on each other in
 * order: the output needs the editor, and the session needs the output.
 */
#include "cli/InteractiveMode.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include "cli/Catalogue.h"
#include "cli/Completion.h"
#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/InstructionCheck.h"
#include "cli/InteractiveOutput.h"
#include "cli/LineEditor.h"
#include "cli/PromptLoop.h"
#include "cli/Protocol.h"
#include "cli/Session.h"

namespace tobrel::cli {

namespace {

constexpr const char* kPrompt = "tobrel> ";

// The server's texts are UTF-8; the terminal is taken to speak the user's
// locale, or UTF-8 when that locale has a single-byte character set.
void UseTerminalCharacterSet() {
  // A program starts in the "C" locale, so the user's locale has to be adopted before nl_langinfo
  // can tell its character set.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int RunInteractive(const Options& options) {
  UseTerminalCharacterSet();
  Connection connection(options.host, options.port, options.replyTimeout);
  // The editor's callback needs the session, which can only be built after the editor. This
  // pointer bridges the gap and must be set before the prompt loop first waits for a key.
  Session* session = nullptr;

  // While the prompt waits, the server is served: its messages appear above
  // the prompt as they come.
  auto waitForKey = [&session](int terminalFd) {
    for (;;) {
      const Readiness ready = WaitForInput(terminalFd, session->Fd(), session->QuietDueInMs());
      if (ready.server) session->OnReadable();
      if (session->Closed()) return false;
      if (ready.terminal) return true;
      // With neither side ready, the wait ended because the quiet time ran out.
      if (!ready.server) session->OnQuiet();
    }
  };

  KnownWidgets widgets(Catalogue::BuiltIn());
  auto complete = [&widgets](std::string_view beforeCursor) { return Complete(beforeCursor, widgets); };
  LineEditor editor(kPrompt, DefaultHistoryFile(), waitForKey, complete);
  InteractiveOutput output(editor);
  Session conversation(connection, output, Timing{options.replyTimeout, options.quietTime});
  session = &conversation;

  const bool check = options.check.value_or(true);
  bool quitSent = false;
  auto send = [&](const std::string& line) -> std::optional<std::string> {
    const PreparedLine prepared = PrepareLine(line, check, widgets);
    if (prepared.refusal) return prepared.refusal;
    quitSent = ExpectsReply(prepared.instruction) == Outcome::kQuit;
    try {
      conversation.Exchange(prepared.instruction);
      // Reached only when the exchange did not throw, so a reply that timed out teaches no names.
      widgets.Learn(prepared.instruction, conversation.LastReply());
    } catch (const CliError& e) {
      // A missing reply or an overlong line spoils only this line.
      if (e.Code() != ExitCode::kTimeout && e.Code() != ExitCode::kInput) throw;
      output.Remark(e.what());
    }
    return std::nullopt;
  };
  RunPromptLoop(editor, {.closed = [&conversation] { return conversation.Closed(); },
                         .send = send,
                         .remark = [&output](const std::string& text) { output.Remark(text); },
                         .uncheckedIsSent = "unchecked"});
  // After a quit the closed connection is the expected end and counts as success.
  if (conversation.Closed() && !quitSent) {
    throw CliError(ExitCode::kConnectionLost, conversation.SaidFarewell()
                                                  ? "the server closed the connection (it said exit)"
                                                  : "the connection to the server was closed");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
