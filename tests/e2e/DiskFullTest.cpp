// The file system of the log fills up while the server runs: every line that
// cannot be written is reported once on the server's standard output, the
// clients are served as before, and once there is room again the log goes on.
//
// The server's working directory is a 64 KiB tmpfs, mounted in a mount
// namespace private to this test program (which runs as root in its own
// namespaces, see run-isolated.sh), so nothing outside sees it.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kReport = "File handling error occurred. Details: Disk Full\r\n";
const std::string kUnsupported = "Unsupported command\r\n";
constexpr std::size_t kBallastSize = 16 * 1024;

std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// A line is in the log when its message stands complete after a stamp.
bool Logged(const std::string& log, const std::string& message) {
  return log.find(" -> " + message + "\r\n") != std::string::npos;
}

// Makes this process's mounts its own, once: what it mounts stays invisible
// to the rest of the machine and goes away with it.
std::string PrivateMounts() {
  static const std::string error = [] {
    if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS): " + std::string(std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return "making / private: " + std::string(std::strerror(errno));
    }
    return std::string();
  }();
  return error;
}

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string error = PrivateMounts(); !error.empty()) GTEST_SKIP() << "no private mounts: " << error;
    char pattern[] = "/tmp/tobrel-e2e-small-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr) << std::strerror(errno);
    dir_ = pattern;
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      const int error = errno;
      if (error == EPERM) GTEST_SKIP() << "mounting a tmpfs is not permitted";
      FAIL() << "mount tmpfs on " << dir_ << ": " << std::strerror(error);
    }
    mounted_ = true;

    // Room taken now and given back later.
    std::ofstream(dir_ / "ballast", std::ios::binary) << std::string(kBallastSize, 'b');
    ASSERT_EQ(fs::file_size(dir_ / "ballast"), kBallastSize);

    server_ = std::make_unique<ServerProcess>(dir_);
    ASSERT_TRUE(server_->WaitUntilListening());
    ASSERT_TRUE(client_.Connect());
    ASSERT_TRUE(client_.ExpectBytes(kGreeting));
  }

  void TearDown() override {
    if (server_ && HasFailure()) {
      server_->KeepFiles();
      if (server_->IsRunning()) Screenshot(server_->FilesDir() / "screen.png");
      server_->Describe(std::cerr);
    }
    client_.Close();
    server_.reset();
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) ::rmdir(dir_.c_str());
  }

  std::size_t Reports() { return Occurrences(server_->StdoutText(), kReport); }

  // Sends instructions of two log lines each ("Received: ...", "command: ...")
  // until `reports` lines have been lost, then `more` of them. Every one is
  // answered exactly. Returns their texts (the command words).
  std::vector<std::string> FillAndGoOn(const std::string& prefix, std::size_t reports, int more) {
    std::vector<std::string> words;
    int after = -1;
    for (int i = 0; i < 2000 && after < more; ++i) {
      const std::string word = prefix + std::to_string(i);
      const std::string instruction = word + " a " + std::string(600, 'p');
      EXPECT_TRUE(client_.Send(instruction));
      EXPECT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
      if (::testing::Test::HasFailure()) break;
      words.push_back(word);
      if (after >= 0 || Reports() >= reports) ++after;
    }
    EXPECT_GE(after, more) << "the log never filled its " << server_->LogText().size() << " bytes";
    return words;
  }

  static std::vector<std::string> LinesOf(const std::string& word) {
    return {"Received: " + word + " a " + std::string(600, 'p'), "command: " + word};
  }

  fs::path dir_;
  bool mounted_ = false;
  std::unique_ptr<ServerProcess> server_;
  Client client_;
};

TEST_F(DiskFull, EachLostLineIsReportedOnceAndServingGoesOn) {
  const std::vector<std::string> whileFull = FillAndGoOn("Full", 10, 20);
  ASSERT_FALSE(HasFailure());
  const std::size_t reportsWhileFull = Reports();
  const std::string fullLog = server_->LogText();

  // Lines lost and reports match one for one; once one line is lost, all
  // later ones are (there is no room for any).
  std::size_t lost = 0, firstLost = 0;
  bool lostBefore = false;
  for (std::size_t i = 0; i < whileFull.size(); ++i) {
    for (const auto& line : LinesOf(whileFull[i])) {
      const bool logged = Logged(fullLog, line);
      EXPECT_FALSE(logged && lostBefore) << Printable(line) << " logged after an earlier line was lost";
      if (!logged && !lostBefore) firstLost = i;
      lost += !logged;
      lostBefore = lostBefore || !logged;
    }
  }
  EXPECT_EQ(reportsWhileFull, lost) << "reports on standard output versus lines missing from the log";
  EXPECT_GE(lost, 2u * 20);

  // With room again, the next lines are written and nothing more is reported.
  ASSERT_TRUE(fs::remove(dir_ / "ballast"));
  std::vector<std::string> afterwards;
  for (int i = 0; i < 20; ++i) {
    const std::string word = "Room" + std::to_string(i);
    ASSERT_TRUE(client_.Send(word + " a b"));
    ASSERT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
    afterwards.push_back(word);
  }
  EXPECT_TRUE(client_.ExpectSilence());
  const std::string log = server_->LogText();
  for (const auto& word : afterwards) {
    EXPECT_TRUE(Logged(log, "Received: " + word + " a b")) << word;
    EXPECT_TRUE(Logged(log, "command: " + word)) << word;
  }
  EXPECT_EQ(Reports(), reportsWhileFull);
  // Standard output holds the reports and nothing else.
  EXPECT_EQ(server_->StdoutText().size(), reportsWhileFull * kReport.size()) << Printable(server_->StdoutText());
  EXPECT_TRUE(server_->IsRunning());

  std::cout << "[figures] log full at " << fullLog.size() << " bytes, first line lost in instruction "
            << firstLost + 1 << " of " << whileFull.size() << "; " << 2 * whileFull.size() << " lines due, "
            << lost << " lost, " << reportsWhileFull << " reported; with room again 40 lines written, log "
            << log.size() << " bytes\n";
}

TEST_F(DiskFull, QuitWhileFullClosesAsUsual) {
  FillAndGoOn("Full", 1, 5);
  ASSERT_FALSE(HasFailure());
  const std::size_t before = Reports();
  const std::string logBefore = server_->LogText();

  ASSERT_TRUE(client_.Send("quit"));
  EXPECT_TRUE(client_.ExpectBytes("Tobrel Exiting\r\n"));
  EXPECT_TRUE(client_.ExpectBytes("exit"));
  EXPECT_TRUE(client_.ExpectClosed());
  auto status = server_->WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;

  // "Received: quit" and "Server deactivated" are lost and reported.
  EXPECT_EQ(server_->LogText(), logBefore);
  EXPECT_EQ(Reports(), before + 2);
  EXPECT_EQ(server_->StdoutText().size(), (before + 2) * kReport.size()) << Printable(server_->StdoutText());
}

// Where the reports go when standard output cannot take them: they are lost
// too, and the server neither stops nor stalls. The server is started through
// a shell that replaces its standard output and then becomes the server.
struct OutputCase {
  std::string label;
  std::string redirection;  // a bash command run before the server replaces the shell
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.label; }

class DiskFullWithoutOutput : public DiskFull, public ::testing::WithParamInterface<OutputCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tobrel-e2e-wrap-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr) << std::strerror(errno);
    wrapDir_ = pattern;
    const fs::path script = wrapDir_ / "tobrel";
    std::ofstream(script) << "#!/bin/bash\n" << GetParam().redirection << "\nexec '" << ServerProcess::BinaryPath().string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("TOBREL_SERVER", script.c_str(), 1);
    DiskFull::SetUp();
    ::unsetenv("TOBREL_SERVER");
  }
  void TearDown() override {
    DiskFull::TearDown();
    std::error_code ignored;
    fs::remove_all(wrapDir_, ignored);
  }
  fs::path wrapDir_;
};

TEST_P(DiskFullWithoutOutput, LinesAndReportsAreLostButServingGoesOn) {
  int lostAt = -1;
  for (int i = 0; i < 2000 && (lostAt < 0 || i < lostAt + 20); ++i) {
    const std::string word = "Full" + std::to_string(i);
    ASSERT_TRUE(client_.Send(word + " a " + std::string(600, 'p')));
    ASSERT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
    if (lostAt < 0 && !Logged(server_->LogText(), "command: " + word)) lostAt = i;
  }
  ASSERT_GE(lostAt, 0) << "the log never filled";
  EXPECT_TRUE(server_->IsRunning());
  EXPECT_TRUE(client_.ExpectSilence());

  ASSERT_TRUE(client_.Send("quit"));
  EXPECT_TRUE(client_.ExpectBytes("Tobrel Exiting\r\n"));
  EXPECT_TRUE(client_.ExpectBytes("exit"));
  auto status = server_->WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
}

INSTANTIATE_TEST_SUITE_P(Outputs, DiskFullWithoutOutput,
                         ::testing::Values(OutputCase{"PipeWithoutReader", "exec > >(exit 0); sleep 0.2"},
                                           OutputCase{"Closed", "exec >&-"},
                                           OutputCase{"AllStandardDescriptorsClosed", "exec <&- >&- 2>&-"}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace e2e
