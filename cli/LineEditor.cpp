#include "cli/LineEditor.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include <histedit.h>

namespace tobrel::cli {

namespace {

constexpr int kHistoryLines = 1000;
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

LineEditor::LineEditor(const std::string& prompt, std::string historyFile, Waiter waitForKey)
    : prompt_(prompt), historyFile_(std::move(historyFile)), waitForKey_(std::move(waitForKey)) {
  HistEvent event;
  history_ = ::history_init();
  ::history(history_, &event, H_SETSIZE, kHistoryLines);
  ::history(history_, &event, H_SETUNIQUE, 1);
  if (!historyFile_.empty()) ::history(history_, &event, H_LOAD, historyFile_.c_str());

  el_ = ::el_init("tobrel-cli", stdin, stdout, stderr);
  ::el_set(el_, EL_CLIENTDATA, this);
  ::el_set(el_, EL_EDITOR, "emacs");
  ::el_set(el_, EL_SIGNAL, 1);
  ::el_set(el_, EL_PROMPT, &LineEditor::Prompt);
  ::el_set(el_, EL_HIST, ::history, history_);
  ::el_set(el_, EL_GETCFN, &LineEditor::GetChar);
  ::el_source(el_, nullptr);  // the user's ~/.editrc, if there is one
}

LineEditor::~LineEditor() {
  ::el_end(el_);
  ::history_end(history_);
}

std::optional<std::string> LineEditor::ReadLine() {
  int count = 0;
  prompting_ = true;
  const char* line = ::el_gets(el_, &count);
  prompting_ = false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (!line || count <= 0) {
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return std::nullopt;
  }
  std::string text(line, static_cast<std::size_t>(count));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void LineEditor::AddHistory(const std::string& line) {
  HistEvent event;
  ::history(history_, &event, H_ENTER, line.c_str());
  if (!historyFile_.empty()) ::history(history_, &event, H_SAVE, historyFile_.c_str());
}

void LineEditor::Print(const std::string& text) {
  if (prompting_) std::fputs(kClearLine, stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (prompting_) ::el_set(el_, EL_REFRESH);
}

const char* LineEditor::Prompt(editline* el) {
  void* self = nullptr;
  ::el_get(el, EL_CLIENTDATA, &self);
  return static_cast<LineEditor*>(self)->prompt_.c_str();
}

int LineEditor::GetChar(editline* el, wchar_t* c) {
  void* self = nullptr;
  ::el_get(el, EL_CLIENTDATA, &self);
  return static_cast<LineEditor*>(self)->NextChar(c);
}

// libedit's read function: 1 with a character, 0 at the end of input, -1 on
// an error. Called from C, so nothing may be thrown out of it.
int LineEditor::NextChar(wchar_t* c) {
  std::mbstate_t state{};
  for (;;) {
    try {
      if (!waitForKey_(STDIN_FILENO)) return 0;
    } catch (...) {
      failure_ = std::current_exception();
      return -1;
    }
    char byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? 0 : -1;
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-2)) continue;  // more bytes of one character to come
    if (used == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      wide = static_cast<unsigned char>(byte);
    }
    *c = wide;
    return 1;
  }
}

std::string DefaultHistoryFile() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.tobrel_cli_history";
}

}  // namespace tobrel::cli
