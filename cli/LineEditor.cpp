#include "cli/LineEditor.h"

#include <cstdio>
#include <cstdlib>

#include <editline/readline.h>

namespace tobrel::cli {

namespace {

constexpr int kHistoryLines = 1000;
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";

LineEditor* current = nullptr;

}  // namespace

LineEditor::LineEditor(const std::string& prompt, std::string historyFile, LineHandler onLine)
    : prompt_(prompt), historyFile_(std::move(historyFile)), onLine_(std::move(onLine)) {
  current = this;
  using_history();
  stifle_history(kHistoryLines);
  if (!historyFile_.empty()) read_history(historyFile_.c_str());
  rl_callback_handler_install(prompt_.c_str(), &LineEditor::HandleLine);
}

LineEditor::~LineEditor() {
  rl_callback_handler_remove();
  current = nullptr;
}

void LineEditor::ReadInput() { rl_callback_read_char(); }

void LineEditor::AddHistory(const std::string& line) {
  add_history(line.c_str());
  if (!historyFile_.empty()) write_history(historyFile_.c_str());
}

void LineEditor::Print(const std::string& text) {
  if (promptShown_) std::fputs(kClearLine, stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (promptShown_) rl_forced_update_display();
}

void LineEditor::ClearPrompt() {
  std::fputs(kClearLine, stdout);
  std::fflush(stdout);
}

void LineEditor::HandleLine(char* line) {
  LineEditor* self = current;
  std::optional<std::string> text;
  if (line) text = line;
  std::free(line);
  // libedit has moved below the line; it draws the prompt anew when the
  // handler returns.
  self->promptShown_ = false;
  if (!text) {
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  self->onLine_(std::move(text));
  self->promptShown_ = true;
}

std::string DefaultHistoryFile() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.tobrel_cli_history";
}

}  // namespace tobrel::cli
