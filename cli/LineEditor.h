#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tobrel::cli {

// The prompt on the terminal, with line editing and history (libedit). Input
// is taken one keystroke at a time when the terminal has some, so that the
// caller can wait for the terminal and the server together; a finished line
// goes to the line handler, the end of input (Ctrl-D) as nothing.
//
// Only one editor can exist at a time: libedit keeps a single prompt.
class LineEditor {
 public:
  using LineHandler = std::function<void(std::optional<std::string> line)>;

  // The history is read from historyFile and written back after each line;
  // an empty name keeps no history file.
  LineEditor(const std::string& prompt, std::string historyFile, LineHandler onLine);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The terminal has input: takes it and calls the line handler when a line is
  // complete. The handler may not throw.
  void ReadInput();

  void AddHistory(const std::string& line);

  // Writes a line of text (with its line end) without mixing it into the
  // prompt: while the prompt is shown, the prompt line is cleared first and
  // drawn again below the text, with what the user had typed so far.
  void Print(const std::string& text);

  // Clears the prompt that libedit draws after the last line, before the
  // program ends.
  void ClearPrompt();

 private:
  static void HandleLine(char* line);

  std::string prompt_;
  std::string historyFile_;
  LineHandler onLine_;
  bool promptShown_ = true;
};

// The history file: ~/.tobrel_cli_history, or none without a home directory.
std::string DefaultHistoryFile();

}  // namespace tobrel::cli
