#include "cli/LineEditor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include <histedit.h>

namespace tobrel::cli {

namespace {

constexpr int kHistoryLines = 1000;
// A list of completions is wrapped before this column.
constexpr std::size_t kListWidth = 78;
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

LineEditor::LineEditor(const std::string& prompt, std::string historyFile, Waiter waitForKey, Completer complete)
    : prompt_(prompt),
      historyFile_(std::move(historyFile)),
      waitForKey_(std::move(waitForKey)),
      complete_(std::move(complete)) {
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
  if (complete_) {
    // The wide form keeps the given names; the narrow one copies them and
    // never frees the copies.
    ::el_wset(el_, EL_ADDFN, L"tobrel-complete", L"complete the word before the cursor", &LineEditor::CompleteKey);
    ::el_wset(el_, EL_BIND, L"^I", L"tobrel-complete", nullptr);
  }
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

unsigned char LineEditor::CompleteKey(editline* el, int) {
  void* self = nullptr;
  ::el_get(el, EL_CLIENTDATA, &self);
  return static_cast<LineEditor*>(self)->CompleteWord();
}

// libedit's key function: says how to redraw. Called from C, so nothing may
// be thrown out of it.
unsigned char LineEditor::CompleteWord() {
  try {
    const LineInfo* line = ::el_line(el_);
    const std::string before(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer));
    const Completion completion = complete_(before);
    const std::string word = before.substr(completion.wordStart);
    const bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (completion.candidates.empty() || !ascii) return CC_REFRESH_BEEP;

    std::string replacement = completion.candidates.size() == 1 ? completion.candidates[0] + completion.suffix
                                                                 : CommonBeginning(completion.candidates);
    if (replacement.size() > word.size()) {
      // The word as the catalogue spells it: letter case may change.
      ::el_deletestr(el_, static_cast<int>(word.size()));
      ::el_insertstr(el_, replacement.c_str());
      return CC_REFRESH;
    }
    if (completion.candidates.size() == 1) return CC_NORM;  // complete already
    std::string list = "\n";
    std::size_t column = 0;
    for (const std::string& candidate : completion.candidates) {
      if (column > 0 && column + candidate.size() + 2 > kListWidth) {
        list += "\n";
        column = 0;
      }
      list += candidate + "  ";
      column += candidate.size() + 2;
    }
    list += "\n";
    std::fputs(list.c_str(), stdout);
    std::fflush(stdout);
    return CC_REDISPLAY;
  } catch (...) {
    return CC_ERROR;
  }
}

std::string DefaultHistoryFile() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.tobrel_cli_history";
}

}  // namespace tobrel::cli
