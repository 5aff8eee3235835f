// Reads TCP_INFO and the send queue of a connection to tell a vanished peer
// from one that is merely slow to read.
#include "toolkit/net/DeadPeer.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

TPeerReading ClassifyPeer(const tcp_info& info, bool outstanding) {
  if (!outstanding) return TPeerReading::NothingOutstanding;
  const bool unanswered = info.tcpi_probes > 0 || info.tcpi_retransmits > 0;
  if (unanswered && info.tcpi_last_ack_recv >= static_cast<unsigned>(kPeerSilenceLimit.count()))
    return TPeerReading::Silent;
  return TPeerReading::Answering;
}

TPeerReading ReadPeer(int fd, bool queued) {
  int inSendQueue = 0;  // bytes written and not yet acknowledged by the peer
  if (!queued && (::ioctl(fd, SIOCOUTQ, &inSendQueue) != 0 || inSendQueue <= 0))
    return TPeerReading::NothingOutstanding;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return TPeerReading::NothingOutstanding;
  return ClassifyPeer(info, true);
}
