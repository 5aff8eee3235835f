// Telling a vanished peer from a slow reader by its TCP figures.
#include "toolkit/net/DeadPeer.h"

#include <gtest/gtest.h>

namespace {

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
    info.tcpi_probes = static_cast<uint8_t>(c.probes);
    info.tcpi_retransmits = static_cast<uint8_t>(c.retransmits);
    EXPECT_EQ(ClassifyPeer(info, c.outstanding), c.reading) << c.name;
  }
}

}  // namespace
