// Reading a script: which lines become instructions, and a script that
// cannot be opened.

#include "cli/ScriptSource.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Errors.h"

namespace tobrel::cli {
namespace {

// Writes chosen bytes to a temporary file and compares the instructions that ScriptSource reads
// back from it with an expected list. The fixture owns one path per test: SetUp creates the file,
// InstructionsOf fills it and reads it to the end, and TearDown removes it. The two tests without
// the fixture cover input that cannot be read, which ScriptSource reports as a CliError.
class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/tobrel-cli-script-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = pattern;
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::vector<std::string> InstructionsOf(const std::string& content) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ScriptSource opens it.
    std::ofstream(path_, std::ios::binary) << content;
    ScriptSource source(path_);
    std::vector<std::string> out;
    while (auto line = source.NextInstruction()) out.push_back(*line);
    return out;
  }

  std::string path_;
};

TEST_F(ScriptFile, SkipsEmptyAndCommentLinesAndDropsCarriageReturns) {
  EXPECT_EQ(InstructionsOf("# build the form\n"
                           "\n"
                           "   \t\n"
                           "create TButton {Caption=Go}\r\n"
                           "  # not a comment: it does not begin the line\n"
                           "set Button1 Caption=a b\n"
                           "get Button1 Caption"),
            (std::vector<std::string>{"create TButton {Caption=Go}", "  # not a comment: it does not begin the line",
                                      "set Button1 Caption=a b", "get Button1 Caption"}));
}

TEST_F(ScriptFile, KeepsEveryByteOfALine) {
  // The zero byte is appended as a char, because a C string literal would be cut off at it on
  // conversion.
  const std::string line = std::string("set Edit1 Text=\"a\tb\x01\xc3\xa9") + '\0' + "z\"";
  EXPECT_EQ(InstructionsOf(line + "\n"), std::vector<std::string>{line});
}

TEST_F(ScriptFile, EmptyFileHasNoInstructions) { EXPECT_TRUE(InstructionsOf("").empty()); }

TEST(ScriptSource, MissingFileIsAnInputError) {
  try {
    ScriptSource source("/nonexistent/script.txt");
    FAIL() << "opened";
  } catch (const CliError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kInput);
    EXPECT_NE(std::string(e.what()).find("/nonexistent/script.txt"), std::string::npos) << e.what();
  }
}

TEST(ScriptSource, DirectoryIsAnInputError) {
  // On Linux a directory can be opened for reading and only the read fails, so the constructor
  // stays outside the try and the error is expected from NextInstruction.
  ScriptSource source("/tmp");
  try {
    source.NextInstruction();
    FAIL() << "read a directory";
  } catch (const CliError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kInput);
  }
}

}  // namespace
}  // namespace tobrel::cli
