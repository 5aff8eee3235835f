#pragma once
// A write-only text file with the class library's lifecycle: a name is
// assigned first, Rewrite creates or empties it, every WriteText hands its
// bytes to the operating system at once (no buffering of our own), Close
// closes it. I/O failures raise EInOutError with the run-time error texts
// ("File not found", "Access denied", "Disk Full", "File not open", ...).
//
// While open, a regular file is held with an exclusive lock (flock): other
// processes may read it, but another TTextFile cannot open it ("Access
// denied") and so cannot empty it. A file it creates is readable and
// writable by its owner only (0600), and an existing one is made so.
#include <string>
#include <string_view>

class TTextFile {
 public:
  TTextFile() = default;
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  void AssignFile(std::string fileName);
  const std::string& FileName() const { return fileName_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Creates the file or truncates it to length 0; closes it first when open.
  // Never waits: a FIFO without reader fails ("Invalid drive specified"), a
  // regular file locked by another process fails ("Access denied") and is
  // left as it is. Later writes wait for room, even on a FIFO whose reader stalls.
  void Rewrite();
  // Writes all bytes with as few system calls as possible; raises on failure.
  void WriteText(std::string_view bytes);
  // Raises "File not open" when the file is not open.
  void Close();

  // The run-time error number for an errno value, and its message text.
  static int ErrnoToInOutRes(int err);
  static std::string InOutErrorText(int inOutRes);
  [[noreturn]] static void RaiseInOutError(int inOutRes);

  // Writes every byte to `fd`, going on after partial writes and EINTR.
  // Returns 0, or the errno of the write that failed. With guardBrokenPipe a
  // reader that has gone away yields EPIPE instead of killing the process
  // with SIGPIPE.
  static int WriteAllBytes(int fd, std::string_view bytes, bool guardBrokenPipe) noexcept;

 private:
  // Opens for writing without waiting (creating it 0600); raises on failure.
  static int OpenForWriting(const std::string& fileName);
  // Locks, restricts and empties an open regular file; returns 0 or the run-time error number.
  static int TakeOver(int fd);

  std::string fileName_;
  int fd_ = -1;
  // Set when the open file is a pipe or socket, where SIGPIPE can strike.
  bool guardBrokenPipe_ = false;
};
