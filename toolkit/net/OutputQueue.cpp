#include "toolkit/net/OutputQueue.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Blocks handed to one write: up to 4 MiB at a time.
constexpr std::size_t kBlocksPerWrite = 64;
}  // namespace

void TOutputQueue::Append(const char* data, std::size_t size) {
  size_ += size;
  while (size > 0) {
    if (blocks_.empty() || blocks_.back().used == kBlock) blocks_.emplace_back();
    Block& last = blocks_.back();
    const std::size_t part = std::min(size, kBlock - last.used);
    std::memcpy(last.data.get() + last.used, data, part);
    last.used += part;
    data += part;
    size -= part;
  }
}

int TOutputQueue::WriteTo(int fd) {
  while (size_ > 0) {
    iovec parts[kBlocksPerWrite];
    std::size_t count = 0, offered = 0;
    for (auto it = blocks_.begin(); it != blocks_.end() && count < kBlocksPerWrite; ++it, ++count) {
      const std::size_t skip = count == 0 ? head_ : 0;
      parts[count] = {it->data.get() + skip, it->used - skip};
      offered += it->used - skip;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
    }
    Consume(static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < offered) return 0;  // the system is full for now
  }
  return 0;
}

void TOutputQueue::Clear() {
  blocks_.clear();
  head_ = 0;
  size_ = 0;
}

void TOutputQueue::Consume(std::size_t bytes) {
  size_ -= bytes;
  while (bytes > 0) {
    Block& first = blocks_.front();
    const std::size_t part = std::min(bytes, first.used - head_);
    head_ += part;
    bytes -= part;
    if (head_ == first.used) {
      blocks_.pop_front();
      head_ = 0;
    }
  }
  if (size_ == 0) Clear();
}
