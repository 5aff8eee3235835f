/*
 * Pins down the wording of socket error messages and what an I/O error does to its connection. The
 * texts are compared in full, so a change in wording, capitals or punctuation fails here.
 */
#include "toolkit/net/SocketError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct TextCase {
  TSocketCall call;
  int error;
  const char* expected;
};

// The bracketed numbers and the descriptions after them are Linux errno values and the C library's
// English messages, so the expected strings hold only on such a system.
TEST(SocketErrorText, EachCallHasItsTextFollowedByTheSystemPart) {
  const TextCase cases[] = {
      {TSocketCall::Socket, EMFILE, "Socket error [24]: Too many open files"},
      {TSocketCall::SetSockOpt, EBADF, "SetSockOpt error [9]: Bad file descriptor"},
      {TSocketCall::Bind, EADDRINUSE, "Error on bind [98]: Address already in use"},
      {TSocketCall::Listen, EOPNOTSUPP, "Error on Listen [95]: Operation not supported"},
      {TSocketCall::Accept, ECONNABORTED, "Error on accept [103]: Software caused connection abort"},
      {TSocketCall::Get, ECONNRESET, "Get error [104]: Connection reset by peer"},
      {TSocketCall::Send, EPIPE, "Send error [32]: Broken pipe"},
      {TSocketCall::Shutdown, ENOTCONN, "Shutdown error [107]: Transport endpoint is not connected"},
      {TSocketCall::Closesocket, EBADF, "Closesocket error [9]: Bad file descriptor"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(SocketErrorText(c.call, c.error), c.expected);
}

TEST(SocketErrorText, PlainSendTexts) {
  EXPECT_STREQ(kSendBufferFull, "Send buffer full, try again later");
  EXPECT_STREQ(kSendNotConnected, "Can't send when not connected");
  EXPECT_STREQ(kNoSocketToSend, "No connected socket to send through");
}

// The outcomes are tested as three separate groups of errno values. A reset skips the shutdown
// because the connection is already gone by then, whereas EPIPE, ETIMEDOUT and even EBADF take the
// path with shutdown.
TEST(IoErrorOutcome, CallErrorsKeepTheConnectionResetClosesWithoutShutdownTheRestShutDown) {
  for (int error : {EFAULT, EINVAL, EDESTADDRREQ, EMSGSIZE, EOPNOTSUPP, EAFNOSUPPORT, EADDRNOTAVAIL})
    EXPECT_EQ(IoErrorOutcome(error), TIoErrorOutcome::KeepOpen) << error;
  EXPECT_EQ(IoErrorOutcome(ECONNRESET), TIoErrorOutcome::CloseWithoutShutdown);
  for (int error : {EPIPE, ETIMEDOUT, ENOTCONN, EHOSTUNREACH, EBADF})
    EXPECT_EQ(IoErrorOutcome(error), TIoErrorOutcome::ShutdownAndClose) << error;
}

}  // namespace
