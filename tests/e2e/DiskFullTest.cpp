// The file system of the log fills up while the server runs: the lines that
// cannot be written are reported on the server's standard output (the first
// at once, those lost within the second after a report counted into the next
// one), the clients are served as before, and once there is room again the
// log goes on. Neither a standard output nor a standard error that nobody
// reads stops the server.
//
// The server's working directory is a 64 KiB tmpfs, mounted in a mount
// namespace private to this test program (which runs as root in its own
// namespaces, see run-isolated.sh), so nothing outside sees it.

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Fifo.h"
#include "harness/Printable.h"
#include "harness/ScratchDir.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kUnsupported = "Unsupported command\r\n";
constexpr std::size_t kBallastSize = 16 * 1024;

// The reports a text holds, each "Disk Full" with or without its count of
// lines lost besides; and the lines they stand for together.
struct Reports {
  std::size_t reports = 0;
  std::size_t lines = 0;
  bool onlyReports = true;  // nothing else in the text
};

Reports ReportsIn(const std::string& text) {
  static const std::regex report("File handling error occurred\\. Details: Disk Full(?: \\(([1-9][0-9]*) more lines lost\\))?\r\n");
  Reports found;
  std::size_t covered = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), report); it != std::sregex_iterator(); ++it) {
    found.onlyReports = found.onlyReports && static_cast<std::size_t>(it->position()) == covered;
    covered = static_cast<std::size_t>(it->position() + it->length());
    ++found.reports;
    found.lines += 1 + ((*it)[1].matched ? std::stoul((*it)[1].str()) : 0);
  }
  found.onlyReports = found.onlyReports && covered == text.size();
  return found;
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

  Reports Reported() { return ReportsIn(server_->StdoutText()); }

  // Waits until the reports on standard output stand for `lines` lost lines
  // (the count of the last second is written once that second is over).
  ::testing::AssertionResult LinesReported(std::size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Reported().lines < lines && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    const Reports reports = Reported();
    if (reports.lines == lines) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << reports.lines << " lines reported where " << lines << " were lost: "
                                         << Printable(server_->StdoutText());
  }

  // Sends instructions of two log lines each ("Received: ...", "command: ...")
  // until one of them is missing from the log, then `more` of them. Every
  // one is answered exactly. Returns their texts (the command words).
  std::vector<std::string> FillAndGoOn(const std::string& prefix, int more) {
    std::vector<std::string> words;
    int after = -1;
    for (int i = 0; i < 2000 && after < more; ++i) {
      const std::string word = prefix + std::to_string(i);
      const std::string instruction = word + " a " + std::string(600, 'p');
      EXPECT_TRUE(client_.Send(instruction));
      EXPECT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
      if (::testing::Test::HasFailure()) break;
      words.push_back(word);
      if (after >= 0 || !Logged(server_->LogText(), "command: " + word)) ++after;
    }
    EXPECT_GE(after, more) << "the log never filled its " << server_->LogText().size() << " bytes";
    return words;
  }

  static std::vector<std::string> LinesOf(const std::string& word) {
    return {"Received: " + word + " a " + std::string(600, 'p'), "command: " + word};
  }

  // The lines of these instructions that the log lacks.
  static std::size_t LinesMissing(const std::vector<std::string>& words, const std::string& log) {
    std::size_t missing = 0;
    for (const auto& word : words)
      for (const auto& line : LinesOf(word)) missing += !Logged(log, line);
    return missing;
  }

  fs::path dir_;
  bool mounted_ = false;
  std::unique_ptr<ServerProcess> server_;
  Client client_;
};

TEST_F(DiskFull, EveryLostLineIsCountedInAReportAndServingGoesOn) {
  const std::vector<std::string> whileFull = FillAndGoOn("Full", 20);
  ASSERT_FALSE(HasFailure());
  const std::string fullLog = server_->LogText();

  // Lines lost and lines reported match; once one line is lost, all later
  // ones are (there is no room for any).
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
  EXPECT_GE(lost, 2u * 20);
  ASSERT_TRUE(LinesReported(lost)) << "reports on standard output versus lines missing from the log";
  const Reports whileFullReports = Reported();
  EXPECT_LT(whileFullReports.reports, lost) << "the lines lost within a second are counted, not reported one by one";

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
  EXPECT_EQ(Reported().lines, lost);
  // Standard output holds the reports and nothing else.
  EXPECT_TRUE(Reported().onlyReports) << Printable(server_->StdoutText());
  EXPECT_TRUE(server_->IsRunning());

  std::cout << "[figures] log full at " << fullLog.size() << " bytes, first line lost in instruction "
            << firstLost + 1 << " of " << whileFull.size() << "; " << 2 * whileFull.size() << " lines due, "
            << lost << " lost, told in " << whileFullReports.reports
            << " reports; with room again 40 lines written, log " << log.size() << " bytes\n";
}

TEST_F(DiskFull, QuitWhileFullClosesAsUsual) {
  const std::vector<std::string> words = FillAndGoOn("Full", 5);
  ASSERT_FALSE(HasFailure());
  const std::string logBefore = server_->LogText();
  const std::size_t before = LinesMissing(words, logBefore);

  ASSERT_TRUE(client_.Send("quit"));
  EXPECT_TRUE(client_.ExpectBytes("Tobrel Exiting\r\n"));
  EXPECT_TRUE(client_.ExpectBytes("exit"));
  EXPECT_TRUE(client_.ExpectClosed());
  auto status = server_->WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after quit";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;

  // "Received: quit" and "Server deactivated" are lost and reported: what
  // was still counted at the end is told as the program exits.
  EXPECT_EQ(server_->LogText(), logBefore);
  EXPECT_EQ(Reported().lines, before + 2) << Printable(server_->StdoutText());
  EXPECT_TRUE(Reported().onlyReports) << Printable(server_->StdoutText());
}

// Where the reports go when standard output cannot take them: they are lost
// too, and the server neither stops nor stalls. The server is started through
// a shell that replaces its standard output and then becomes the server.
struct OutputCase {
  std::string label;
  std::string redirection;  // a bash command run before the server replaces the shell
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.label; }

// The server started through a shell that first runs Redirection().
class DiskFullThrough : public DiskFull {
 protected:
  virtual std::string Redirection() const = 0;
  void SetUp() override {
    char pattern[] = "/tmp/tobrel-e2e-wrap-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr) << std::strerror(errno);
    wrapDir_ = pattern;
    const fs::path script = wrapDir_ / "tobrel";
    std::ofstream(script) << "#!/bin/bash\n" << Redirection() << "\nexec '" << ServerProcess::BinaryPath().string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* previous = std::getenv("TOBREL_SERVER");
    const std::string saved = previous ? previous : "";
    ::setenv("TOBREL_SERVER", script.c_str(), 1);
    DiskFull::SetUp();
    previous ? ::setenv("TOBREL_SERVER", saved.c_str(), 1) : ::unsetenv("TOBREL_SERVER");
  }
  void TearDown() override {
    DiskFull::TearDown();
    std::error_code ignored;
    fs::remove_all(wrapDir_, ignored);
  }
  fs::path wrapDir_;
};

class DiskFullWithoutOutput : public DiskFullThrough, public ::testing::WithParamInterface<OutputCase> {
 protected:
  std::string Redirection() const override { return GetParam().redirection; }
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

// While lines are lost without pause, the reports on standard output (a
// file) stay a few a second, where once every lost line had its own.
TEST_F(DiskFull, ReportsStayAFewASecondWhileLinesAreLostWithoutPause) {
  std::vector<std::string> words = FillAndGoOn("Full", 1);
  ASSERT_FALSE(HasFailure());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; std::chrono::steady_clock::now() - start < 3s; ++i) {
    const std::string word = "Flood" + std::to_string(i);
    ASSERT_TRUE(client_.Send(word + " a " + std::string(600, 'p')));
    ASSERT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
    words.push_back(word);
  }
  const std::size_t lost = LinesMissing(words, server_->LogText());
  ASSERT_TRUE(LinesReported(lost));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Reports reports = Reported();
  EXPECT_TRUE(reports.onlyReports) << Printable(server_->StdoutText());
  // One at the first loss, then one as each second is over (bound: twice that).
  EXPECT_LE(reports.reports, 2 * (static_cast<std::size_t>(seconds) + 2)) << Printable(server_->StdoutText());
  std::cout << "[figures] " << lost << " lines lost in " << seconds << " s, told in " << reports.reports
            << " reports, " << server_->StdoutText().size() << " bytes ("
            << static_cast<long>(server_->StdoutText().size() / seconds) << " bytes a second)\n";
}

// Standard output is a pipe that is full and that nobody reads: a report
// that does not fit is dropped instead of stopping the server, which goes
// on answering and closes in order on SIGTERM.
class DiskFullUnreadOutput : public DiskFullThrough {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stdout_.OpenReader());
    ASSERT_GT(stdout_.Fill(), 0u);
    DiskFullThrough::SetUp();
  }
  std::string Redirection() const override { return "exec >'" + stdout_.Path().string() + "'"; }

  ScratchDir scratch_;
  Fifo stdout_{scratch_ / "stdout"};
};

TEST_F(DiskFullUnreadOutput, ServingGoesOnAndSigtermClosesInOrder) {
  std::vector<std::string> words = FillAndGoOn("Full", 1);
  ASSERT_FALSE(HasFailure());
  // Lost lines for more than a second: first reports and counts both come due.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; std::chrono::steady_clock::now() - start < 1500ms; ++i) {
    const std::string word = "Flood" + std::to_string(i);
    ASSERT_TRUE(client_.Send(word + " a " + std::string(600, 'p')));
    ASSERT_TRUE(client_.ExpectBytes(kUnsupported)) << "after " << word;
    words.push_back(word);
  }
  EXPECT_FALSE(Logged(server_->LogText(), "command: " + words.back())) << "the log did not stay full";

  ASSERT_EQ(::kill(server_->Pid(), SIGTERM), 0);
  EXPECT_TRUE(client_.ExpectBytes("exit"));
  EXPECT_TRUE(client_.ExpectClosed());
  auto status = server_->WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after SIGTERM";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  std::cout << "[figures] " << words.size() << " replies served with the log full and standard output an unread, "
            << "full pipe\n";
}

}  // namespace
}  // namespace e2e
