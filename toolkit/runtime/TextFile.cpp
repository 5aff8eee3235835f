#include "toolkit/runtime/TextFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "toolkit/runtime/Exceptions.h"

// The run-time error numbers of the class library's file routines. Causes
// without a number of their own keep their errno value.
namespace {
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidFileHandle = 6;
constexpr int kInvalidDrive = 15;
constexpr int kDiskFull = 101;
constexpr int kFileNotOpen = 103;
// The device error group 150..162.
constexpr int kDiskWriteProtected = 150;
constexpr int kDriveNotReady = 152;
constexpr int kUnknownMediaType = 157;
constexpr int kHardwareFailure = 162;

// What the file holds is its owner's business alone.
constexpr mode_t kCreationMode = 0600;

// Blocks SIGPIPE for the lifetime of the object, so that a write to a pipe
// or socket whose reader has gone fails with EPIPE. A SIGPIPE raised by our
// own write is taken off the pending set before the old mask comes back.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
  }
  ~BrokenPipeGuard() {
    if (hitBrokenPipe_ && !wasPending_) {
      const timespec noWait{};
      while (sigtimedwait(&pipeSet_, nullptr, &noWait) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;
  void NoteBrokenPipe() { hitBrokenPipe_ = true; }

 private:
  sigset_t pipeSet_;
  sigset_t oldMask_;
  bool wasPending_ = false;
  bool hitBrokenPipe_ = false;
};

int WriteLoop(int fd, std::string_view bytes) noexcept {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing although bytes were offered means the
    // medium has no room left.
    if (written == 0) return ENOSPC;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return 0;
}
}  // namespace

TTextFile::~TTextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TTextFile::AssignFile(std::string fileName) { fileName_ = std::move(fileName); }

void TTextFile::Rewrite() {
  if (fd_ >= 0) {
    // The old handle goes regardless of what close reports; the file is
    // reopened and emptied below anyway. Its lock goes with it.
    ::close(fd_);
    fd_ = -1;
  }
  const int fd = OpenForWriting(fileName_);
  guardBrokenPipe_ = false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    RaiseInOutError(ErrnoToInOutRes(err));
  }
  if (S_ISREG(info.st_mode)) {
    if (const int res = TakeOver(fd); res != 0) {
      ::close(fd);
      RaiseInOutError(res);
    }
  }
  guardBrokenPipe_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  fd_ = fd;
}

int TTextFile::OpenForWriting(const std::string& fileName) {
  // Without O_NONBLOCK, opening a FIFO that nobody reads waits for a reader
  // for ever; with it, such an open fails at once (ENXIO). The flag is taken
  // off again, so that writes wait for room as they do on any file.
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kCreationMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseInOutError(ErrnoToInOutRes(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    RaiseInOutError(ErrnoToInOutRes(err));
  }
  return fd;
}

int TTextFile::TakeOver(int fd) {
  // Emptied only once no other process holds it, so that a second server
  // started in the same directory cannot wipe the log the first one writes.
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // A file system without locks (ENOLCK, EINVAL) keeps the file usable.
  if (locked != 0 && errno == EWOULDBLOCK) return kAccessDenied;
  // A file made before, by someone else or under another umask, becomes the
  // owner's alone; only its owner may change that, so a refusal is no error.
  (void)::fchmod(fd, kCreationMode);
  int truncated;
  do {
    truncated = ::ftruncate(fd, 0);
  } while (truncated != 0 && errno == EINTR);
  return truncated == 0 ? 0 : ErrnoToInOutRes(errno);
}

void TTextFile::WriteText(std::string_view bytes) {
  if (fd_ < 0) RaiseInOutError(kFileNotOpen);
  const int err = WriteAllBytes(fd_, bytes, guardBrokenPipe_);
  if (err != 0) RaiseInOutError(ErrnoToInOutRes(err));
}

void TTextFile::Close() {
  if (fd_ < 0) RaiseInOutError(kFileNotOpen);
  const int fd = fd_;
  fd_ = -1;
  // On Linux the descriptor is gone even when close reports EINTR, so it is
  // never retried; any other failure (e.g. a late write error) is reported.
  if (::close(fd) != 0 && errno != EINTR) RaiseInOutError(ErrnoToInOutRes(errno));
}

int TTextFile::WriteAllBytes(int fd, std::string_view bytes, bool guardBrokenPipe) noexcept {
  if (bytes.empty()) return 0;
  if (!guardBrokenPipe) return WriteLoop(fd, bytes);
  BrokenPipeGuard guard;
  const int err = WriteLoop(fd, bytes);
  if (err == EPIPE) guard.NoteBrokenPipe();
  return err;
}

int TTextFile::ErrnoToInOutRes(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidFileHandle;
    case ENODEV:
    case ENXIO:
      return kInvalidDrive;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kDiskWriteProtected;
    case ENOMEDIUM:
      return kDriveNotReady;
    case EMEDIUMTYPE:
      return kUnknownMediaType;
    case EIO:
      return kHardwareFailure;
    default:
      return err;
  }
}

std::string TTextFile::InOutErrorText(int inOutRes) {
  switch (inOutRes) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "Access denied";
    case kInvalidFileHandle:
      return "Invalid file handle";
    case kInvalidDrive:
      return "Invalid drive specified";
    case kDiskFull:
      return "Disk Full";
    case kFileNotOpen:
      return "File not open";
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", inOutRes);
      return text;
    }
  }
}

void TTextFile::RaiseInOutError(int inOutRes) { throw EInOutError(InOutErrorText(inOutRes), inOutRes); }
