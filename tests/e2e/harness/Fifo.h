#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace e2e {

using namespace std::chrono_literals;

// A named pipe that a test hands to the server (as its log or its standard
// error) while it controls the other end: a reader that reads, stalls or
// goes away. The pipe is removed at destruction.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path);
  ~Fifo();
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Opens the reading end without waiting for a writer; false on failure.
  bool OpenReader();
  void CloseReader();
  // Fills the pipe to the brim through a writer of its own (which it then
  // closes; the bytes stay while the reader is open). Returns the bytes put in.
  std::size_t Fill();
  // Everything readable now, and what arrives within `wait` (stops at the
  // first quiet moment after something came, or when every writer is gone).
  std::string Read(std::chrono::milliseconds wait = 0ms);
  // Reads until the bytes read since the reader opened contain `piece`.
  bool ReadUntil(const std::string& piece, std::chrono::milliseconds timeout = 5s);
  const std::string& Received() const { return received_; }

 private:
  std::filesystem::path path_;
  int reader_ = -1;
  std::string received_;
};

}  // namespace e2e
