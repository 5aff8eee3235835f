#pragma once
// What the text prompt and the JSON prompt share: waiting for the terminal
// or the server, and the loop that reads the lines typed and sends them.

#include <functional>
#include <optional>
#include <string>

#include "cli/LineEditor.h"

namespace tobrel::cli {

struct Readiness {
  bool terminal = false;
  bool server = false;
};

// Waits for the terminal or the server, at most timeoutMs (-1: no limit).
// Throws CliError(kFailure) when poll fails.
Readiness WaitForInput(int terminalFd, int serverFd, int timeoutMs);

// What a prompt does with the lines typed.
struct PromptMode {
  // True once the server has closed the connection.
  std::function<bool()> closed;
  // Sends the line and shows its outcome, or, when the line may not be sent,
  // returns why.
  std::function<std::optional<std::string>(const std::string& line)> send;
  // Shows a remark of the client's own.
  std::function<void(const std::string& text)> remark;
  // How a line marked to go unchecked is sent ("unchecked", "as it is"),
  // for the hint after the first refusal.
  std::string uncheckedIsSent;
};

// Reads lines until the end of input or until the server closes. A blank
// line is passed over; every other goes into the history and is sent. A
// refusal is shown as "not sent: " and the reason, the first one followed by
// a hint of how to send a line unchecked.
void RunPromptLoop(LineEditor& editor, const PromptMode& mode);

}  // namespace tobrel::cli
