// A progress line on a terminal.
#include "cli/Progress.h"

#include <unistd.h>

namespace tobrel::cli {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

Progress::Progress(std::FILE* stream) : stream_(stream), enabled_(::isatty(::fileno(stream)) == 1) {}

void Progress::Show(const std::string& text, bool now) {
  if (!enabled_) return;
  const auto time = std::chrono::steady_clock::now();
  if (shown_ && !now && time - lastDrawn_ < kRedrawEvery) return;
  std::fputs(kClearLine, stream_);
  std::fputs(text.c_str(), stream_);
  std::fflush(stream_);
  shown_ = true;
  lastDrawn_ = time;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs(kClearLine, stream_);
  std::fflush(stream_);
  shown_ = false;
}

}  // namespace tobrel::cli
