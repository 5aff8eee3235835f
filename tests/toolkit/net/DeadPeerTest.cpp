// Telling a vanished peer from a slow reader by its TCP figures.
#include "toolkit/net/DeadPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The tcp_info figures are filled in by hand, so a minute of silence needs no waiting. Silent
// takes three things together: data outstanding, at least 60000 ms since the last acknowledgement,
// and a probe or retransmission under way. So 60000 ms with 3 retransmits is Silent, 59999 ms with
// 4 is not, and 107000 ms with neither is still Answering.
TEST(ClassifyPeer, SilentOnlyWhenNothingIsAcknowledgedForAMinuteWhileProbed) {
  struct Case {
    const char* name;
    bool outstanding;
    unsigned lastAckMs;
    unsigned probes;
    unsigned retransmits;
    TPeerReading reading;
  };
  const Case cases[] = {
      {"nothing waits", false, 600000, 5, 5, TPeerReading::NothingOutstanding},
      {"retransmitting to a silent peer", true, 60000, 0, 3, TPeerReading::Silent},
      {"probing a silent peer's zero window", true, 95000, 2, 0, TPeerReading::Silent},
      {"a zero-window peer that answers its probes", true, 107000, 0, 0, TPeerReading::Answering},
      {"a short loss", true, 59999, 0, 4, TPeerReading::Answering},
      {"probed, acknowledged a moment ago", true, 200, 1, 0, TPeerReading::Answering},
  };
  for (const Case& c : cases) {
    tcp_info info{};
    info.tcpi_last_ack_recv = c.lastAckMs;
    // The kernel keeps this count and the next in 8-bit fields, so table values must stay below
    // 256 or the cast would wrap them.
    info.tcpi_probes = static_cast<uint8_t>(c.probes);
    info.tcpi_retransmits = static_cast<uint8_t>(c.retransmits);
    EXPECT_EQ(ClassifyPeer(info, c.outstanding), c.reading) << c.name;
  }
}

// A live loopback peer: idle, nothing waits for it; once it stops reading
// and its window is full, data waits and it still answers.
TEST(ReadPeer, ALivePeerThatDoesNotReadIsAnswering) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one; getsockname then writes it into
  // address for the connect below.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Non-blocking matters for the send loop below: with full buffers send returns -1 and ends the
  // loop, where a blocking socket would hang the test.
  const int server = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  ASSERT_GE(server, 0);
  EXPECT_EQ(ReadPeer(server, false), TPeerReading::NothingOutstanding);
  const std::string chunk(65536, 'x');
  while (::send(server, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
  }
  EXPECT_EQ(ReadPeer(server, true), TPeerReading::Answering);
  ::close(server);
  ::close(client);
  ::close(listener);
}

}  // namespace
