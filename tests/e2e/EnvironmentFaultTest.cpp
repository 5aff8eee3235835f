// Faults of the server's surroundings rather than of its clients: a standard
// error whose reader went away or that is full, a log that is a FIFO, a
// second server started in the same directory, and who may read the log.
// The server neither dies nor stalls, reports what it cannot do, and leaves
// what belongs to another server alone.

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Fifo.h"
#include "harness/Printable.h"
#include "harness/PreludedServer.h"
#include "harness/ScratchDir.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The permission bits of a file, or -1 when it cannot be read.
int FileMode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

const std::string kFailingSet = "set Form1 Left=abc";  // "OK", then the error box
const std::string kInvalidInteger = "tobrel: \"abc\" is an invalid integer.\n";

// The server's standard error is a FIFO held by the test.
class StandardError : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stderr_.OpenReader());
  }
  void TearDown() override {
    if (server_) DescribeOnFailure(**server_);
  }

  void Start(const std::string& prelude = {}) {
    server_ = std::make_unique<PreludedServer>(prelude + "\nexec 2>'" + stderr_.Path().string() + "'");
    ASSERT_TRUE((*server_)->WaitUntilListening());
    ASSERT_TRUE(client_.Connect());
    ASSERT_TRUE(client_.ExpectBytes(kGreeting));
  }

  // An error shows the box; instructions are answered while it is open.
  void ErrorAndServe() {
    ASSERT_TRUE(client_.Send(kFailingSet));
    ASSERT_TRUE(client_.ExpectBytes("OK\r\n"));
    ASSERT_TRUE(FindWindow("^tobrel$")) << "no error box";
    ASSERT_TRUE(client_.Send("get Form1 Left"));
    EXPECT_TRUE(client_.ExpectBytes("Left=682\r\n")) << "the server stopped serving after the error";
  }

  ScratchDir scratch_;
  Fifo stderr_{scratch_ / "stderr"};
  std::unique_ptr<PreludedServer> server_;
  Client client_;
};

TEST_F(StandardError, WithoutReaderTheErrorBoxLeavesTheServerRunning) {
  Start();
  stderr_.CloseReader();
  ErrorAndServe();
  EXPECT_TRUE((*server_)->IsRunning()) << "the box's report on standard error ended the server";
  ASSERT_TRUE(AnswerErrorBox("Return"));
  ErrorAndServe();
  ASSERT_TRUE(AnswerErrorBox("Return"));
  EXPECT_TRUE((*server_)->IsRunning());
}

TEST_F(StandardError, WhenFullTheReportIsDroppedAndServingGoesOn) {
  Start();
  const std::size_t filled = stderr_.Fill();
  ASSERT_GT(filled, 0u);
  ErrorAndServe();
  ASSERT_TRUE(AnswerErrorBox("Return"));
  ErrorAndServe();
  ASSERT_TRUE(AnswerErrorBox("Return"));

  // With room again, the next report arrives whole.
  const std::string before = stderr_.Read(200ms);
  EXPECT_EQ(before.find("tobrel:"), std::string::npos) << "a report went into the full pipe: " << Printable(before);
  ErrorAndServe();
  EXPECT_TRUE(stderr_.ReadUntil(kInvalidInteger)) << Printable(stderr_.Received().substr(filled));
  ASSERT_TRUE(AnswerErrorBox("Return"));
}

// Qt's own messages take the same way as the server's reports: with Qt's
// debug output on (every category), a standard error that is full and unread
// neither stops the server nor its close on SIGTERM.
TEST_F(StandardError, WhenFullQtsDebugMessagesAreDroppedAndServingGoesOn) {
  Start("export QT_LOGGING_RULES='*.debug=true'");
  for (int i = 0; i < 600; ++i) {
    if (i == 100) stderr_.Fill();  // what Qt said so far stays in the pipe, unread
    const std::string name = "Button" + std::to_string(i + 1);
    ASSERT_TRUE(client_.Send("create TButton {Caption=B" + std::to_string(i) + ",Left=" + std::to_string(i % 200) + "}"));
    ASSERT_TRUE(client_.ExpectBytes(name + "\r\n")) << "after " << i << " creates";
    ASSERT_TRUE(client_.Send("set " + name + " Top=" + std::to_string(i % 150)));
    ASSERT_TRUE(client_.ExpectBytes("OK\r\n")) << "after " << i << " creates";
  }
  ASSERT_EQ(::kill((*server_)->Pid(), SIGTERM), 0);
  EXPECT_TRUE(client_.ExpectBytes("exit"));
  auto status = (*server_)->WaitForExit();
  ASSERT_TRUE(status) << "the server still runs after SIGTERM";
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  // Qt did speak: the pipe took its debug output while it had room.
  EXPECT_NE(stderr_.Read(200ms).find("qt."), std::string::npos);
}

// A server whose log cannot be opened reports the cause on its standard error
// and in the error box, does not listen (checked when it is the only server),
// and runs on.
void ExpectLogNotOpened(ServerProcess& server, const std::string& message, bool onlyServer = true) {
  const std::string line = "tobrel: " + message + "\n";
  ASSERT_TRUE(server.WaitForLog([&](const auto&) { return server.StderrText().find(line) != std::string::npos; },
                                "the report " + Printable(line) + " on standard error", 10s))
      << "stderr: " << Printable(server.StderrText());
  EXPECT_TRUE(FindWindow("^tobrel$")) << "no error box";
  EXPECT_TRUE(FindWindow("^Form1$")) << "the window is not shown";
  if (onlyServer) {
    Client client;
    EXPECT_FALSE(client.Connect(500ms)) << "the server listens without a log";
  }
  EXPECT_TRUE(server.IsRunning());
}

TEST(LogFile, FifoWithoutReaderIsReportedInsteadOfHangingTheServer) {
  ScratchDir scratch;
  fs::create_directory(scratch / "cwd");
  Fifo log(scratch / "cwd" / "tobrel.log");
  ServerProcess server(scratch / "cwd");
  ExpectLogNotOpened(server, "Invalid drive specified.");
  // The window is alive: it takes the answer to its error box.
  EXPECT_TRUE(AnswerErrorBox("Return"));
  EXPECT_TRUE(NoWindowWithin("^tobrel$"));
  EXPECT_TRUE(server.IsRunning());
  DescribeOnFailure(server);
}

TEST(LogFile, FifoWithReaderReceivesTheLog) {
  ScratchDir scratch;
  fs::create_directory(scratch / "cwd");
  Fifo log(scratch / "cwd" / "tobrel.log");
  ASSERT_TRUE(log.OpenReader());
  ServerProcess server(scratch / "cwd");
  EXPECT_TRUE(log.ReadUntil(" -> Server listening\r\n", 10s)) << Printable(log.Received());
  Client client;
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(client.ExpectBytes(kGreeting));
  EXPECT_TRUE(log.ReadUntil(" -> Connection to client with IP 127.0.0.1 is up\r\n")) << Printable(log.Received());
  DescribeOnFailure(server);
}

// Another server already writes the log of this directory.
TEST(LogFile, SecondServerInTheSameDirectoryLeavesTheFirstOnesLogAlone) {
  ServerProcess first;
  ASSERT_TRUE(first.WaitUntilListening());
  Client client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.ExpectBytes(kGreeting));
  ASSERT_TRUE(client.Send("get Form1 Caption"));
  ASSERT_TRUE(client.ExpectBytes("Caption=Form1\r\n"));
  ASSERT_TRUE(first.WaitForMessage("sl[i] Caption=Form1"));
  const std::string logBefore = first.LogText();

  {
    ServerProcess second(first.WorkDir());
    ExpectLogNotOpened(second, "Access denied.", /*onlyServer=*/false);
    EXPECT_EQ(first.LogText(), logBefore) << "the second server touched the first one's log";
    DescribeOnFailure(second);
  }

  // The first server goes on writing where it was.
  ASSERT_TRUE(client.Send("get Form1 Name"));
  ASSERT_TRUE(client.ExpectBytes("Name=Form1\r\n"));
  ASSERT_TRUE(first.WaitForMessage("sl[i] Name=Form1"));
  const std::string log = first.LogText();
  EXPECT_EQ(log.compare(0, logBefore.size(), logBefore), 0) << Printable(log);
  EXPECT_EQ(log.find('\0'), std::string::npos) << "NUL bytes in the log: " << Printable(log);
  EXPECT_EQ(first.Messages().front(), "Server listening");
  DescribeOnFailure(first);
}

// The log holds what users typed and addresses of the server's memory.
struct ModeCase {
  std::string label;
  int existingMode;  // -1: no log before the start
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.label; }

class LogMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LogMode, IsReadAndWrittenByItsOwnerOnly) {
  ScratchDir scratch;
  const fs::path cwd = scratch / "cwd";
  fs::create_directory(cwd);
  if (GetParam().existingMode >= 0) {
    std::ofstream(cwd / "tobrel.log") << "an earlier run\r\n";
    ASSERT_EQ(::chmod((cwd / "tobrel.log").c_str(), static_cast<mode_t>(GetParam().existingMode)), 0);
  }
  const mode_t savedMask = ::umask(022);
  ServerProcess server(cwd);
  ::umask(savedMask);
  ASSERT_TRUE(server.WaitUntilListening());
  EXPECT_EQ(FileMode(server.LogPath()), 0600);
  EXPECT_EQ(server.Messages(), std::vector<std::string>{"Server listening"});
  DescribeOnFailure(server);
}

INSTANTIATE_TEST_SUITE_P(Logs, LogMode,
                         ::testing::Values(ModeCase{"NewLog", -1}, ModeCase{"ExistingReadableByAll", 0644},
                                           ModeCase{"ExistingWritableByAll", 0666}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace e2e
