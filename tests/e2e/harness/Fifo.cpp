/*
 * Creates a named pipe in the constructor, unlinks it in the destructor, and opens both ends
 * non-blocking so that a missing partner cannot hang the test. One reading descriptor is shared by
 * the methods: Read gives an empty text until OpenReader has succeeded, and Fill needs some open
 * reader as well. What Read takes from the pipe is also appended to received_, which ReadUntil
 * searches.
 */
#include "harness/Fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <stdexcept>

namespace e2e {

using Clock = std::chrono::steady_clock;

Fifo::Fifo(std::filesystem::path path) : path_(std::move(path)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    throw std::runtime_error("mkfifo " + path_.string() + ": " + std::strerror(errno));
  }
}

Fifo::~Fifo() {
  CloseReader();
  ::unlink(path_.c_str());
}

bool Fifo::OpenReader() {
  if (reader_ < 0) reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return reader_ >= 0;
}

void Fifo::CloseReader() {
  if (reader_ >= 0) ::close(reader_);
  reader_ = -1;
}

std::size_t Fifo::Fill() {
  // With O_NONBLOCK, opening for writing fails at once (ENXIO) while nobody has the pipe open for
  // reading; the result is then 0.
  const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) return 0;
  std::size_t total = 0;
  const std::string block(4096, 'f');
  // Whole blocks while they fit, then single bytes for the last room.
  for (std::size_t piece : {block.size(), std::size_t{1}}) {
    // A non-blocking pipe write of up to 4096 bytes is all or nothing on Linux, so the blocks stop
    // with less than one block free.
    for (;;) {
      const ssize_t n = ::write(writer, block.data(), piece);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
  }
  ::close(writer);
  return total;
}

std::string Fifo::Read(std::chrono::milliseconds wait) {
  std::string got;
  if (reader_ < 0) return got;
  const auto deadline = Clock::now() + wait;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(reader_, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The pipe is drained before this test, so even a wait of 0 returns what was already there.
    if (!got.empty() || left.count() <= 0) break;
    if (n == 0) {  // no writer at the moment; one may still come
      ::usleep(10000);
      continue;
    }
    pollfd in{reader_, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  received_ += got;
  return got;
}

bool Fifo::ReadUntil(const std::string& piece, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (received_.find(piece) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Searching received_ rather than this result finds a piece that is split over two reads.
    Read(std::min(left, std::chrono::milliseconds(100)));
  }
  return true;
}

}  // namespace e2e
