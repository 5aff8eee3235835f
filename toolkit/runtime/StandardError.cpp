// Standard error reports that drop what does not fit instead of blocking.
#include "toolkit/runtime/StandardError.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {
// True when a write of up to PIPE_BUF bytes goes through at once: a pipe
// then has a free buffer for a piece that size, a terminal or socket room.
bool TakesWithoutWaiting(int fd) noexcept {
  pollfd probe{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&probe, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (probe.revents & POLLOUT) != 0 && (probe.revents & (POLLERR | POLLNVAL)) == 0;
}
}  // namespace

std::size_t WriteWithoutWaiting(int fd, std::string_view bytes) noexcept {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (!TakesWithoutWaiting(fd)) break;
    const std::size_t piece = std::min<std::size_t>(bytes.size() - done, PIPE_BUF);
    const ssize_t written = ::write(fd, bytes.data() + done, piece);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  return done;
}

void ReportOnStandardError(std::string_view text) noexcept {
  try {
    std::string line(text);
    line += '\n';
    (void)WriteWithoutWaiting(STDERR_FILENO, line);
  } catch (...) {
    // Without memory for the line there is no report either.
  }
}
