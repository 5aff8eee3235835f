#pragma once
// TOutputQueue: the bytes a connection has still to write, whole texts in the
// order they were queued. The bytes are kept in blocks of 64 KiB, so memory
// follows the bytes waiting (not the number of texts) and a sent block is
// released at once.
#include <cstddef>
#include <deque>
#include <memory>

class TOutputQueue {
 public:
  // The most bytes one connection may have waiting.
  static constexpr std::size_t kLimit = std::size_t{32} << 20;

  bool Empty() const { return size_ == 0; }
  // Bytes waiting.
  std::size_t Size() const { return size_; }
  // Takes a text's length; true when queuing it keeps the queue within kLimit.
  bool Fits(std::size_t bytes) const { return bytes <= kLimit - size_; }
  // Takes bytes; appends them behind everything queued before.
  void Append(const char* data, std::size_t size);
  // Takes a non-blocking stream socket; writes from the front what the system
  // takes now. Returns 0, or the errno of a write that failed (a write that
  // would block is no failure).
  int WriteTo(int fd);
  // Forgets every byte waiting and releases the blocks.
  void Clear();

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  struct Block {
    std::unique_ptr<char[]> data{new char[kBlock]};
    std::size_t used = 0;  // bytes filled
  };
  // Takes a byte count the system has taken; drops them from the front.
  void Consume(std::size_t bytes);

  std::deque<Block> blocks_;
  std::size_t head_ = 0;  // bytes of the first block already written
  std::size_t size_ = 0;
};
