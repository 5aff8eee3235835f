/*
 * Checks that Qt's messages reach standard error in Qt's own format, and that a full standard
 * error drops them instead of stalling the caller. A pipe takes the place of descriptor 2, so each
 * test writes to the real descriptor and then drains the other end.
 */
#include "app/QtMessages.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcSample, "tobrel.sample")

// Standard error into a pipe for the test's length, with Qt's messages
// going through the program's writer; the previous handler comes back after.
class QtMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Non-blocking, because descriptor 2 keeps the write end open: with an empty pipe, a blocking
    // read in Written() would wait forever instead of ending its loop.
    readEnd_ = ends[0];
    ::fcntl(readEnd_, F_SETFL, O_NONBLOCK);
    savedStderr_ = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    SendQtMessagesWithoutWaiting();
  }
  void TearDown() override {
    qInstallMessageHandler(nullptr);
    ::dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    ::close(readEnd_);
  }
  std::string Written() {
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(readEnd_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
  }
  int readEnd_ = -1;
  int savedStderr_ = -1;
};

TEST_F(QtMessages, AreWrittenAsQtFormatsThem) {
  qWarning("plain %d", 1);
  qCWarning(lcSample) << "with its category";
  EXPECT_EQ(Written(), "plain 1\ntobrel.sample: with its category\n");
}

TEST_F(QtMessages, AFullStandardErrorDropsThemWithoutWaiting) {
  ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
  // A write of at most PIPE_BUF bytes to a non-blocking pipe goes in whole or fails, so the loop
  // stops at the first block without room.
  const std::string brim(PIPE_BUF, 'f');
  while (::write(STDERR_FILENO, brim.data(), brim.size()) > 0) {
  }
  ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) & ~O_NONBLOCK);
  for (int i = 0; i < 1000; ++i) qWarning("dropped %d", i);  // a blocking write would never return
  const std::string written = Written();
  EXPECT_EQ(written.find("dropped"), std::string::npos);
  qWarning("room again");
  EXPECT_EQ(Written(), "room again\n");
}

}  // namespace
