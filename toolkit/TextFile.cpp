#include "toolkit/TextFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "toolkit/Exceptions.h"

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
    // reopened and emptied below anyway.
    ::close(fd_);
    fd_ = -1;
  }
  int fd;
  do {
    fd = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseInOutError(ErrnoToInOutRes(errno));
  struct stat info {};
  guardBrokenPipe_ = ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
  fd_ = fd;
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
