/*
 * Exercises TTextFile on real files, pipes and devices: opening with Rewrite, writing, closing,
 * and the error numbers and texts raised when one of these fails. Most file tests work in a
 * TempDir that is removed with its contents afterwards, and they judge results from outside the
 * object, through a separate reader, file modes or the number of open descriptors. CatchInOutError
 * turns an expected exception into a value, so that message and number can be compared. Two tables
 * near the end check the errno mapping and the error texts without opening a file.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>

#include "support/CaseName.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/TextFile.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // A writable array is needed because mkdtemp replaces the X's in place; the unique result
    // keeps tests that run side by side apart.
    char pattern[] = "/tmp/tobrel-textfile-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    // With an error_code, remove_all reports file system errors there; an exception leaving the
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // For an empty file this copies nothing and sets failbit on ss, yet str() still returns "". A
  // missing file gives "" as well, so existence needs its own check.
  ss << in.rdbuf();
  return ss.str();
}

// The stream is flushed and closed when it goes out of scope, so the content is in the file by the
// time the function returns.
void WriteAll(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Runs `action` and returns the EInOutError it raised; fails the test when
// it raised nothing.
EInOutError CatchInOutError(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& error) {
    return error;
  }
  ADD_FAILURE() << "no EInOutError raised";
  // ADD_FAILURE records the failure but does not leave the function, so a value is still due; -1
  // matches none of the numbers the tests expect.
  return EInOutError("", -1);
}

// The iterator holds a descriptor on the directory while it counts, and that one is counted too.
// Only the difference between two calls is meaningful, not the number itself.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Members are destroyed in reverse order, so the file object goes first and the directory is
// removed after it.
class TextFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  TTextFile file;
};

TEST_F(TextFileTest, RewriteCreatesAnEmptyFile) {
  const std::string path = dir / "new.log";
  file.AssignFile(path);
  EXPECT_EQ(file.FileName(), path);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(fs::exists(path)) << "naming must not touch the file";

  file.Rewrite();
  EXPECT_TRUE(file.IsOpen());
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(TextFileTest, RewriteTruncatesAnExistingFile) {
  const std::string path = dir / "old.log";
  WriteAll(path, "content of the previous run\r\n");
  file.AssignFile(path);
  file.Rewrite();
  // Read while the file is still open: Rewrite itself must have emptied it, not a later write or
  // Close.
  EXPECT_EQ(ReadAll(path), "");
  file.WriteText("new");
  file.Close();
  EXPECT_EQ(ReadAll(path), "new");
}

TEST_F(TextFileTest, EveryWriteReachesTheFileBeforeClose) {
  const std::string path = dir / "live.log";
  file.AssignFile(path);
  file.Rewrite();
  file.WriteText("first\r\n");
  EXPECT_EQ(ReadAll(path), "first\r\n");
  // The length is given because construction from the bare literal would stop at the NUL. It is 4
  // + 1 + 3 + 2 = 10 bytes, and with the 7 of the first line the file holds 17.
  file.WriteText(std::string("with\0nul\r\n", 10));
  EXPECT_EQ(ReadAll(path), std::string("first\r\nwith\0nul\r\n", 17));
  file.WriteText("");
  EXPECT_EQ(fs::file_size(path), 17u);
}

TEST_F(TextFileTest, LargeTextIsWrittenWhole) {
  const std::string path = dir / "big.log";
  // 3,145,735 bytes. The size is checked before Close, so the whole text must have arrived when
  // WriteText returns, even if the system takes it in several pieces.
  const std::string big(3 * 1024 * 1024 + 7, 'x');
  file.AssignFile(path);
  file.Rewrite();
  file.WriteText(big);
  EXPECT_EQ(fs::file_size(path), big.size());
}

TEST_F(TextFileTest, RewriteLeavesTheFileToItsOwnerOnly) {
  // The mask belongs to the whole process, so it is fixed for the test and put back at the end.
  // Under 022 a file created with mode 0666 would end up as 0644, which the check below tells
  // apart from 0600.
  const mode_t savedMask = umask(022);
  const std::string created = dir / "created.log";
  const std::string existing = dir / "existing.log";
  WriteAll(existing, "x");
  // The existing file is opened up to everyone first, so the loop shows that Rewrite also narrows
  // the mode of a file it did not create.
  ASSERT_EQ(chmod(existing.c_str(), 0666), 0);
  for (const std::string& path : {created, existing}) {
    TTextFile log;
    log.AssignFile(path);
    log.Rewrite();
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 07777 drops the file type from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << path;
  }
  umask(savedMask);
}

// While one object has the file open, no other can open it, so none can empty
// it; devices are shared freely and keep their modes.
TEST_F(TextFileTest, AnOpenFileIsHeldAgainstOtherOpenings) {
  const std::string path = dir / "held.log";
  file.AssignFile(path);
  file.Rewrite();
  file.WriteText("kept");

  TTextFile other;
  other.AssignFile(path);
  EInOutError refused = CatchInOutError([&] { other.Rewrite(); });
  EXPECT_EQ(refused.Message(), "Access denied");
  EXPECT_EQ(refused.ErrorCode(), 5);
  EXPECT_FALSE(other.IsOpen());
  // The refusal has to come before any truncation, or the text would be gone although Rewrite
  // failed. ReadAll uses an ordinary stream, which can read the file while it is held.
  EXPECT_EQ(ReadAll(path), "kept");
  file.WriteText(" and more");
  EXPECT_EQ(ReadAll(path), "kept and more") << "the holder writes on where it was";

  file.Close();
  // The refused object still has its name, so once the holder has closed, the same call succeeds
  // without another AssignFile.
  other.Rewrite();
  EXPECT_EQ(ReadAll(path), "");

  struct stat before {};
  // Rewrite narrows ordinary files to 0600. Doing that to /dev/null in a run as root would shut
  // other users out of it, so its mode is compared before and after.
  ASSERT_EQ(stat("/dev/null", &before), 0);
  TTextFile null1, null2;
  null1.AssignFile("/dev/null");
  null2.AssignFile("/dev/null");
  null1.Rewrite();
  null2.Rewrite();
  EXPECT_TRUE(null1.IsOpen() && null2.IsOpen());
  struct stat after {};
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(TextFileTest, RewriteWhileOpenStartsTheFileEmptyAgain) {
  const std::string path = dir / "twice.log";
  file.AssignFile(path);
  file.Rewrite();
  file.WriteText("written by the first opening\r\n");
  const int descriptors = OpenDescriptorCount();

  // The file is held by this very object, so its own first opening must not cause the refusal that
  // a second object gets.
  file.Rewrite();
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(path), "");
  EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the first handle must be closed";
  file.WriteText("second");
  file.Close();
  EXPECT_EQ(ReadAll(path), "second");
}

TEST_F(TextFileTest, CloseWhenNotOpenRaisesFileNotOpen) {
  file.AssignFile(dir / "never.log");
  EInOutError neverOpened = CatchInOutError([&] { file.Close(); });
  EXPECT_EQ(neverOpened.Message(), "File not open");
  EXPECT_EQ(neverOpened.ErrorCode(), 103);

  // The failed Close did no harm to the object: the assigned name is kept and can still be opened.
  file.Rewrite();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EInOutError closedTwice = CatchInOutError([&] { file.Close(); });
  EXPECT_EQ(closedTwice.Message(), "File not open");
  EXPECT_EQ(closedTwice.ErrorCode(), 103);
}

TEST_F(TextFileTest, WriteWhenNotOpenRaisesFileNotOpenAndLeavesTheFileAlone) {
  const std::string path = dir / "closed.log";
  file.AssignFile(path);
  EXPECT_EQ(CatchInOutError([&] { file.WriteText("x"); }).Message(), "File not open");

  file.Rewrite();
  file.WriteText("kept");
  file.Close();
  EXPECT_EQ(CatchInOutError([&] { file.WriteText("lost"); }).ErrorCode(), 103);
  EXPECT_EQ(ReadAll(path), "kept");
}

TEST_F(TextFileTest, DestructorReleasesTheDescriptor) {
  const int before = OpenDescriptorCount();
  {
    TTextFile scoped;
    scoped.AssignFile(dir / "scoped.log");
    scoped.Rewrite();
    EXPECT_EQ(OpenDescriptorCount(), before + 1);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// Ways to make opening fail that work for root as well.
struct OpenFailureCase {
  const char* title;
  // A function and not a finished name, because the parameters are built when the tests are
  // registered, before the test body has created its directory.
  std::function<std::string(const TempDir&)> prepare;  // returns the file name
  std::string message;
  int code;
};

// googletest finds this overload through the namespace of the parameter type and prints the title
// in place of the raw bytes of the struct.
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.title; }

class TextFileOpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(TextFileOpenFailureTest, RaisesTheMappedErrorAndStaysClosed) {
  const OpenFailureCase& c = GetParam();
  TempDir dir;
  const std::string good = dir / "good.log";
  TTextFile file;
  file.AssignFile(good);
  file.Rewrite();  // open before, so the failed reopening must leave it closed

  file.AssignFile(c.prepare(dir));
  EInOutError error = CatchInOutError([&] { file.Rewrite(); });
  EXPECT_EQ(error.Message(), c.message) << c.title;
  EXPECT_EQ(error.ErrorCode(), c.code) << c.title;
  EXPECT_FALSE(file.IsOpen()) << c.title;
  // Close raising the error confirms the closed state independently of IsOpen.
  EXPECT_EQ(CatchInOutError([&] { file.Close(); }).Message(), "File not open") << c.title;
}

// The expected numbers agree with the errno table further down. A missing directory gives ENOENT
// and so 2; a name of 300 bytes exceeds the usual limit of 255, which gives ENAMETOOLONG and so 3.
INSTANTIATE_TEST_SUITE_P(
    Causes, TextFileOpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"directory missing", [](const TempDir& d) { return d / "missing/x.log"; }, "File not found",
                        2},
        OpenFailureCase{"empty name", [](const TempDir&) { return std::string(); }, "File not found", 2},
        OpenFailureCase{"path under a regular file",
                        [](const TempDir& d) {
                          // A regular file stands where the path needs a directory, which is
                          // ENOTDIR and maps to 3, not to the 2 of a missing directory.
                          WriteAll(d / "plain", "x");
                          return d / "plain/x.log";
                        },
                        "Invalid filename", 3},
        OpenFailureCase{"name too long", [](const TempDir& d) { return d / std::string(300, 'n'); },
                        "Invalid filename", 3},
        OpenFailureCase{"symbolic link loop",
                        [](const TempDir& d) {
                          // The link points to itself, so resolving it never reaches a file and
                          // the system gives up with ELOOP.
                          fs::create_symlink(d / "loop", d / "loop");
                          return d / "loop";
                        },
                        "Invalid filename", 3},
        OpenFailureCase{"directory given as file",
                        [](const TempDir& d) {
                          fs::create_directory(d / "sub");
                          return d / "sub";
                        },
                        "Access denied", 5},
        // Opening it for writing would wait for a reader for ever.
        OpenFailureCase{"FIFO without reader",
                        [](const TempDir& d) {
                          // A non-blocking open for writing fails with ENXIO while nobody reads,
                          // and the errno table turns that into 15.
                          mkfifo((d / "fifo").c_str(), 0600);
                          return d / "fifo";
                        },
                        "Invalid drive specified", 15}),
    NameFromTitle<OtherCharacters::kUnderscored>{});

TEST(TextFileDeviceTest, FullDeviceRaisesDiskFull) {
  // This device can be opened like any other, but each write to it fails with ENOSPC, which maps
  // to 101.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
  TTextFile file;
  file.AssignFile("/dev/full");
  file.Rewrite();
  EInOutError error = CatchInOutError([&] { file.WriteText("line\r\n"); });
  EXPECT_EQ(error.Message(), "Disk Full");
  EXPECT_EQ(error.ErrorCode(), 101);
  EXPECT_TRUE(file.IsOpen()) << "a failed write leaves the file open for the next try";
  file.Close();
}

// A log that is a pipe whose reader went away must fail the write, not kill
// the process with SIGPIPE.
TEST(TextFileDeviceTest, PipeWithoutReaderRaisesInsteadOfKillingTheProcess) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the reading end open before there is a writer. It must be open before Rewrite,
  // which would otherwise fail with 15 as in the FIFO case above.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TTextFile file;
  file.AssignFile(fifo);
  file.Rewrite();
  close(reader);

  struct sigaction previous {};
  struct sigaction byDefault {};
  // The process may have been started with SIGPIPE ignored. The signal would then never be raised
  // and the test would pass without proving anything, so the default action is set explicitly.
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, &previous);
  EInOutError error = CatchInOutError([&] { file.WriteText("lost\r\n"); });
  // Pending signals are read before the old action returns, because setting a signal to ignored
  // discards a pending one and would hide it.
  sigset_t pending;
  sigpending(&pending);
  const bool left = sigismember(&pending, SIGPIPE) == 1;
  sigaction(SIGPIPE, &previous, nullptr);

  // EPIPE has no run-time number of its own, so the errno itself is passed on: 32 on Linux, padded
  // to 032 in the text.
  EXPECT_EQ(error.ErrorCode(), EPIPE);
  EXPECT_EQ(error.Message(), "Unknown Run-Time error : 032");
  EXPECT_FALSE(left) << "no SIGPIPE may stay pending";
  file.Close();
}

TEST(TextFileWriteAllBytesTest, ReportsTheErrnoOfTheFailedWrite) {
  // Unlike WriteText, this function does not raise; it returns 0 or the errno, which the caller
  // can map.
  EXPECT_EQ(TTextFile::WriteAllBytes(-1, "x", false), EBADF);
  EXPECT_EQ(TTextFile::WriteAllBytes(-1, "", false), 0) << "nothing to write needs no call";

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(TTextFile::WriteAllBytes(ends[1], "abc", true), 0);
  // Four zeroed bytes for three read ones: the last stays zero and ends the string for the
  // comparison.
  char got[4] = {};
  ASSERT_EQ(read(ends[0], got, 3), 3);
  EXPECT_STREQ(got, "abc");
  close(ends[0]);
  EXPECT_EQ(TTextFile::WriteAllBytes(ends[1], "abc", true), EPIPE);
  close(ends[1]);
}

struct ErrnoCase {
  int err;
  int inOutRes;
};

void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << "errno " << c.err; }

class TextFileErrnoTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(TextFileErrnoTest, MapsToTheRunTimeErrorNumber) {
  EXPECT_EQ(TTextFile::ErrnoToInOutRes(GetParam().err), GetParam().inOutRes) << "errno " << GetParam().err;
}

// Several errno values share one number, as EACCES, EPERM and EISDIR all give 5. The last three
// entries have no number assigned and come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFileErrnoTest,
    ::testing::Values(ErrnoCase{ENOENT, 2}, ErrnoCase{ENOTDIR, 3}, ErrnoCase{ENAMETOOLONG, 3}, ErrnoCase{ELOOP, 3},
                      ErrnoCase{EMFILE, 4}, ErrnoCase{ENFILE, 4}, ErrnoCase{EACCES, 5}, ErrnoCase{EPERM, 5},
                      ErrnoCase{EEXIST, 5}, ErrnoCase{ENOTEMPTY, 5}, ErrnoCase{EISDIR, 5}, ErrnoCase{ETXTBSY, 5},
                      ErrnoCase{EBUSY, 5}, ErrnoCase{EBADF, 6}, ErrnoCase{ENODEV, 15}, ErrnoCase{ENXIO, 15},
                      ErrnoCase{ENOSPC, 101}, ErrnoCase{EDQUOT, 101}, ErrnoCase{EFBIG, 101},
                      ErrnoCase{EROFS, 150}, ErrnoCase{ENOMEDIUM, 152}, ErrnoCase{EMEDIUMTYPE, 157},
                      ErrnoCase{EIO, 162}, ErrnoCase{EPIPE, EPIPE}, ErrnoCase{EINVAL, EINVAL},
                      ErrnoCase{EOVERFLOW, EOVERFLOW}));

struct TextCase {
  int inOutRes;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.inOutRes; }

class TextFileErrorTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFileErrorTextTest, GivesTheRunTimeErrorText) {
  EXPECT_EQ(TTextFile::InOutErrorText(GetParam().inOutRes), GetParam().text);
}

// Numbers without a text of their own get the general message with at least three digits: 7
// becomes 007, while 1234 is not shortened. 150 and 162 are results of the errno mapping and still
// fall into this group.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFileErrorTextTest,
    ::testing::Values(TextCase{2, "File not found"}, TextCase{3, "Invalid filename"},
                      TextCase{4, "Too many open files"}, TextCase{5, "Access denied"},
                      TextCase{6, "Invalid file handle"}, TextCase{15, "Invalid drive specified"},
                      TextCase{101, "Disk Full"}, TextCase{103, "File not open"},
                      TextCase{150, "Unknown Run-Time error : 150"}, TextCase{162, "Unknown Run-Time error : 162"},
                      TextCase{7, "Unknown Run-Time error : 007"}, TextCase{32, "Unknown Run-Time error : 032"},
                      TextCase{1234, "Unknown Run-Time error : 1234"}));

TEST(TextFileRaiseTest, RaisesEInOutErrorWithTextAndNumber) {
  EInOutError error = CatchInOutError([] { TTextFile::RaiseInOutError(101); });
  EXPECT_EQ(error.Message(), "Disk Full");
  EXPECT_EQ(error.ErrorCode(), 101);
}

}  // namespace
