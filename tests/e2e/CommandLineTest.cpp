// The program's command line: --help and --version answer without a display;
// a wrong command line is refused with the usage on standard error and status
// 2 before any window or log exists; Qt's options reach Qt.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Printable.h"
#include "harness/PreludedServer.h"
#include "harness/ScratchDir.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> filesLeft;  // in the working directory
};

// Runs the server binary with these arguments in an empty directory, with
// or without the X display, and waits for it to end.
Outcome RunServer(const std::vector<std::string>& arguments, bool withDisplay) {
  ScratchDir scratch;
  fs::create_directory(scratch / "cwd");
  std::vector<std::string> command = {
      "bash", "-c",
      std::string("cd \"$0\" && exec env ") + (withDisplay ? "" : "-u DISPLAY -u WAYLAND_DISPLAY ") +
          "QT_QPA_PLATFORM=xcb \"$@\" >../out 2>../err",
      (scratch / "cwd").string(), ServerProcess::BinaryPath().string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const CommandResult result = RunCommand(command, 20s);
  Outcome outcome;
  outcome.status = result.timedOut ? -2 : result.exitCode;
  outcome.out = ReadWhole(scratch / "out");
  outcome.err = ReadWhole(scratch / "err");
  for (const auto& entry : fs::directory_iterator(scratch / "cwd")) outcome.filesLeft.push_back(entry.path().filename());
  return outcome;
}

struct CommandLineCase {
  const char* title;
  std::vector<std::string> arguments;
  bool withDisplay;
  int status;
  std::string out;  // a regular expression of all of standard output
  std::string err;  // a regular expression of all of standard error
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.title; }

const std::string kUsage = "Usage: tobrel \\[OPTION\\]\\.\\.\\. \\[QT-OPTION\\]\\.\\.\\.\\n[^]*";

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersBeforeAnyWindowOrLog) {
  const CommandLineCase& c = GetParam();
  const Outcome outcome = RunServer(c.arguments, c.withDisplay);
  EXPECT_EQ(outcome.status, c.status) << Printable(outcome.err);
  EXPECT_TRUE(std::regex_match(outcome.out, std::regex(c.out))) << Printable(outcome.out);
  EXPECT_TRUE(std::regex_match(outcome.err, std::regex(c.err))) << Printable(outcome.err);
  EXPECT_TRUE(outcome.filesLeft.empty()) << "left " << outcome.filesLeft.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        CommandLineCase{"HelpWithoutDisplay", {"--help"}, false, 0,
                        kUsage + "no encryption and no password[^]*", ""},
        CommandLineCase{"VersionWithoutDisplay", {"--version"}, false, 0, "tobrel [0-9]+\\.[0-9]+\\.[0-9]+\\n", ""},
        CommandLineCase{"UnknownOptionWithoutDisplay", {"--bogus"}, false, 2, "",
                        "tobrel: unknown option '--bogus'\\n\\n" + kUsage},
        CommandLineCase{"UnknownOptionWithDisplay", {"-platform", "xcb", "--port", "1600"}, true, 2, "",
                        "tobrel: unknown option '--port'\\n\\n" + kUsage},
        CommandLineCase{"BadNetwork", {"--allow-remote", "10.0.0.300/8"}, true, 2, "",
                        "tobrel: --allow-remote: '10\\.0\\.0\\.300/8' is not an IPv4 network [^\\n]*\\n\\n" + kUsage},
        CommandLineCase{"StrayArgument", {"--allow-users", "tobrel.log"}, true, 2, "",
                        "tobrel: unexpected argument 'tobrel\\.log'\\n\\n" + kUsage},
        CommandLineCase{"QtOptionWithoutValue", {"-display"}, false, 2, "",
                        "tobrel: option '-display' needs a value\\n\\n" + kUsage}),
    [](const auto& info) { return std::string(info.param.title); });

// Qt takes its options: on -platform offscreen the window is shown and
// activated off the screen, so the server listens while the X display shows
// no window; our own options beside it are read as well.
TEST(QtOptions, ReachQt) {
  PreludedServer server("", {}, "-platform offscreen --allow-users --allow-remote 10.9.0.0/16");
  ASSERT_TRUE(server->WaitUntilListening());
  EXPECT_TRUE(NoWindowWithin("^Form1$", 0ms)) << "the window is on the X display";
  Client client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.ExpectBytes(kGreeting));
  ASSERT_TRUE(client.Send("get Form1 Caption"));
  EXPECT_TRUE(client.ExpectBytes("Caption=Form1\r\n"));
  ASSERT_TRUE(client.Send("quit"));
  EXPECT_TRUE(client.ExpectBytes("Tobrel Exiting\r\n"));
  auto status = server->WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  if (HasFailure()) server->Describe(std::cerr);
}

}  // namespace
}  // namespace e2e
