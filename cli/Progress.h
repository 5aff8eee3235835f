#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace tobrel::cli {

// One line at the bottom of a terminal that tells how far a long run has got,
// redrawn in place. On anything but a terminal it shows nothing. Whoever
// writes other lines to the same terminal calls Clear() first; the next
// Show() draws the line again.
class Progress {
 public:
  // Shows on the stream only when it is a terminal.
  explicit Progress(std::FILE* stream);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Draws the text, at most every tenth of a second unless `now` is set.
  void Show(const std::string& text, bool now = false);
  void Clear();

 private:
  std::FILE* stream_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace tobrel::cli
