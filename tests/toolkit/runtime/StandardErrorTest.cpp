/*
 * Checks WriteWithoutWaiting on real pipes: the returned count must match what the pipe took, and
 * a full pipe, a descriptor of -1 or a pipe without a reader must yield 0. Pipe owns both ends,
 * and its reader can be closed early to set up the last case.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit/runtime/StandardError.h"

namespace {

class Pipe {
 public:
  Pipe() { ok_ = pipe(ends_) == 0; }
  ~Pipe() {
    CloseReader();
    if (ends_[1] >= 0) close(ends_[1]);
  }
  bool Ok() const { return ok_; }
  int Reader() const { return ends_[0]; }
  int Writer() const { return ends_[1]; }
  void CloseReader() {
    if (ends_[0] >= 0) close(ends_[0]);
    ends_[0] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
  bool ok_ = false;
};

TEST(WriteWithoutWaiting, WritesWhatFitsAndDropsTheRest) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  EXPECT_EQ(WriteWithoutWaiting(pipe.Writer(), "tobrel: line\n"), 13u);
  char got[16] = {};
  ASSERT_EQ(read(pipe.Reader(), got, sizeof got), 13);
  EXPECT_STREQ(got, "tobrel: line\n");

  // More than the pipe holds: it takes what fits, then the call returns.
  const std::size_t capacity = static_cast<std::size_t>(fcntl(pipe.Writer(), F_GETPIPE_SZ));
  const std::string flood(capacity + 10000, 'x');
  // The read above emptied the pipe, so its whole capacity is free again and the surplus 10,000
  // bytes are dropped.
  EXPECT_EQ(WriteWithoutWaiting(pipe.Writer(), flood), capacity);
  EXPECT_EQ(WriteWithoutWaiting(pipe.Writer(), "lost\n"), 0u) << "a full pipe takes nothing";
}

TEST(WriteWithoutWaiting, ClosedOrReaderlessDescriptorsTakeNothing) {
  EXPECT_EQ(WriteWithoutWaiting(-1, "x"), 0u);
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  pipe.CloseReader();
  struct sigaction ignore {};
  struct sigaction previous {};
  // Under the default action SIGPIPE would end the test process before the count could be
  // compared.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);  // as the server does
  EXPECT_EQ(WriteWithoutWaiting(pipe.Writer(), "x"), 0u);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
