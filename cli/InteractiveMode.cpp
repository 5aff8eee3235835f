/*
 * Runs the prompt as a loop: read a line, check it, exchange it with the server, and let the known
 * widgets learn from the reply. While the editor waits for a key, it calls back into this code,
 * which polls the terminal and the server together and hands arriving data to the session. The
 * session in turn prints through the editor, so the objects depend on each other in a ring, closed
 * by a pointer that must be set before the first line is read.
 */
#include "cli/InteractiveMode.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <utility>

#include "cli/Catalogue.h"
#include "cli/Completion.h"
#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/InstructionCheck.h"
#include "cli/InteractiveOutput.h"
#include "cli/LineEditor.h"
#include "cli/Protocol.h"
#include "cli/Session.h"

namespace tobrel::cli {

namespace {

constexpr const char* kPrompt = "tobrel> ";

// The server's texts are UTF-8; the terminal is taken to speak the user's
// locale, or UTF-8 when that locale has a single-byte character set.
void UseTerminalCharacterSet() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

struct Readiness {
  bool terminal = false;
  bool server = false;
};

// Waits for the terminal or the server, at most timeoutMs (-1: no limit).
Readiness WaitForInput(int terminalFd, int serverFd, int timeoutMs) {
  pollfd fds[2] = {{terminalFd, POLLIN, 0}, {serverFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, timeoutMs);
    // Any event counts, not only POLLIN, so a hangup or an error also leads to a read that can
    // find it. After a time-out both flags are false.
    if (ready >= 0) return {fds[0].revents != 0, fds[1].revents != 0};
    if (errno != EINTR) throw CliError(ExitCode::kFailure, std::string("poll: ") + std::strerror(errno));
  }
}

}  // namespace

int RunInteractive(const Options& options) {
  UseTerminalCharacterSet();
  Connection connection(options.host, options.port, options.replyTimeout);
  // Filled in below, once the session exists: the callback needs it, but the session needs the
  // output, which needs the editor that holds the callback.
  Session* session = nullptr;

  // While the prompt waits, the server is served: its messages appear above
  // the prompt as they come.
  auto waitForKey = [&session](int terminalFd) {
    for (;;) {
      const Readiness ready = WaitForInput(terminalFd, session->Fd(), session->QuietDueInMs());
      // The server comes before the key, so its messages are handled and a closed connection is
      // noticed before more typing is taken. Returning false counts as the end of input in the
      // editor.
      if (ready.server) session->OnReadable();
      if (session->Closed()) return false;
      if (ready.terminal) return true;
      // Neither side was ready, so the session's quiet time has run out.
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
  bool hinted = false;
  bool quitSent = false;
  while (!conversation.Closed()) {
    const std::optional<std::string> line = editor.ReadLine();
    if (!line) break;
    if (TrimInstruction(*line).empty()) continue;
    editor.AddHistory(*line);
    const PreparedLine prepared = PrepareLine(*line, check, widgets);
    if (prepared.refusal) {
      output.Remark("not sent: " + *prepared.refusal);
      if (!std::exchange(hinted, true)) output.Remark(std::string("(a line that begins with ") + kUncheckedMark +
                                                      " is sent unchecked, without the " + kUncheckedMark + ")");
      continue;
    }
    // Set before the exchange, because the server may close the connection during it; the test
    // after the loop must then know that this was asked for.
    quitSent = ExpectsReply(prepared.instruction) == Outcome::kQuit;
    try {
      conversation.Exchange(prepared.instruction);
      // Skipped when Exchange throws, so the known widgets change only after an exchange that
      // ended normally.
      widgets.Learn(prepared.instruction, conversation.LastReply());
    } catch (const CliError& e) {
      // A missing reply or an overlong line spoils only this line.
      if (e.Code() != ExitCode::kTimeout && e.Code() != ExitCode::kInput) throw;
      output.Remark(e.what());
    }
  }
  // Ctrl-D on an open connection and a close after a quit both end with success; any other close
  // is an error.
  if (conversation.Closed() && !quitSent) {
    throw CliError(ExitCode::kConnectionLost, conversation.SaidFarewell()
                                                  ? "the server closed the connection (it said exit)"
                                                  : "the connection to the server was closed");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
