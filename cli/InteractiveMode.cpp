#include "cli/InteractiveMode.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/InteractiveOutput.h"
#include "cli/LineEditor.h"
#include "cli/Protocol.h"
#include "cli/Session.h"

namespace tobrel::cli {

namespace {

constexpr const char* kPrompt = "tobrel> ";

// Waits for the terminal or the server, at most timeoutMs (-1: no limit).
struct Readiness {
  bool terminal = false;
  bool server = false;
};

Readiness WaitForInput(int serverFd, int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {serverFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready >= 0) return {fds[0].revents != 0, fds[1].revents != 0};
    if (errno != EINTR) throw CliError(ExitCode::kFailure, std::string("poll: ") + std::strerror(errno));
  }
}

}  // namespace

int RunInteractive(const Options& options) {
  Connection connection(options.host, options.port, options.replyTimeout);

  bool done = false;
  bool quitSent = false;
  std::exception_ptr failure;
  LineEditor* editor = nullptr;
  Session* session = nullptr;
  InteractiveOutput* output = nullptr;

  // Called from inside libedit, which is C: nothing may be thrown through it.
  auto onLine = [&](std::optional<std::string> line) {
    if (!line) {
      done = true;
      return;
    }
    if (TrimInstruction(*line).empty()) return;
    try {
      editor->AddHistory(*line);
      quitSent = ExpectsReply(*line) == Outcome::kQuit;
      try {
        session->Exchange(*line);
      } catch (const CliError& e) {
        // A late or missing reply, or an overlong line, spoils only this line.
        if (e.Code() != ExitCode::kTimeout && e.Code() != ExitCode::kInput) throw;
        output->Remark(e.what());
      }
    } catch (...) {
      failure = std::current_exception();
      done = true;
    }
  };

  LineEditor prompt(kPrompt, DefaultHistoryFile(), onLine);
  InteractiveOutput sink(prompt);
  Session conversation(connection, sink, Timing{options.replyTimeout, options.quietTime});
  editor = &prompt;
  session = &conversation;
  output = &sink;

  while (!done && !conversation.Closed()) {
    const Readiness ready = WaitForInput(conversation.Fd(), conversation.QuietDueInMs());
    if (ready.server) conversation.OnReadable();
    if (conversation.Closed()) break;
    if (ready.terminal) prompt.ReadInput();
    if (!ready.server && !ready.terminal) conversation.OnQuiet();
  }
  prompt.ClearPrompt();
  if (failure) std::rethrow_exception(failure);
  if (conversation.Closed() && !quitSent) {
    throw CliError(ExitCode::kConnectionLost, conversation.SaidFarewell()
                                                  ? "the server closed the connection (it said exit)"
                                                  : "the connection to the server was closed");
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
