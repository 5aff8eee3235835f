#include "cli/PromptLoop.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/Errors.h"
#include "cli/InstructionCheck.h"
#include "cli/Protocol.h"

namespace tobrel::cli {

Readiness WaitForInput(int terminalFd, int serverFd, int timeoutMs) {
  pollfd fds[2] = {{terminalFd, POLLIN, 0}, {serverFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready >= 0) return {fds[0].revents != 0, fds[1].revents != 0};
    if (errno != EINTR) throw CliError(ExitCode::kFailure, std::string("poll: ") + std::strerror(errno));
  }
}

void RunPromptLoop(LineEditor& editor, const PromptMode& mode) {
  bool hinted = false;
  while (!mode.closed()) {
    const std::optional<std::string> line = editor.ReadLine();
    if (!line) break;
    if (TrimInstruction(*line).empty()) continue;
    editor.AddHistory(*line);
    const std::optional<std::string> refusal = mode.send(*line);
    if (!refusal) continue;
    mode.remark("not sent: " + *refusal);
    if (!std::exchange(hinted, true)) {
      mode.remark(std::string("(a line that begins with ") + kUncheckedMark + " is sent " + mode.uncheckedIsSent +
                  ", without the " + kUncheckedMark + ")");
    }
  }
}

}  // namespace tobrel::cli
