#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Completion.h"

// libedit's types, kept out of the users of this header.
struct editline;
struct history;

namespace tobrel::cli {

// The prompt on the terminal, with line editing and history (libedit).
//
// While the prompt waits for a key, the waiter given at construction runs: it
// returns true once the terminal has input, or false to end the input (the
// server has gone). Text printed meanwhile appears above the prompt, which is
// drawn again below it with what the user had typed so far.
//
// The Tab key completes the word before the cursor with what the completer
// offers: the one candidate, or what all candidates begin with, or else a
// list of them below the line.
class LineEditor {
 public:
  using Waiter = std::function<bool(int terminalFd)>;
  // The completions of the word that ends the text (the line up to the cursor).
  using Completer = std::function<Completion(std::string_view beforeCursor)>;

  // The history is read from historyFile and written back after each line; an
  // empty name keeps no history file.
  LineEditor(const std::string& prompt, std::string historyFile, Waiter waitForKey, Completer complete = {});
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The next line, without its line end; nothing at the end of input (Ctrl-D
  // on an empty line) or when the waiter gave up. An exception thrown by the
  // waiter comes out here.
  std::optional<std::string> ReadLine();

  void AddHistory(const std::string& line);

  // Writes one line of text; while the prompt is shown, above it.
  void Print(const std::string& text);

 private:
  static const char* Prompt(editline* el);
  static int GetChar(editline* el, wchar_t* c);
  int NextChar(wchar_t* c);
  static unsigned char CompleteKey(editline* el, int key);
  unsigned char CompleteWord();

  std::string prompt_;
  std::string historyFile_;
  Waiter waitForKey_;
  Completer complete_;
  editline* el_ = nullptr;
  history* history_ = nullptr;
  bool prompting_ = false;
  std::exception_ptr failure_;
};

// The history file: ~/.tobrel_cli_history, or none without a home directory.
std::string DefaultHistoryFile();

}  // namespace tobrel::cli
