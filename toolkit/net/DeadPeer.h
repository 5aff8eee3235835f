#pragma once
// How a connection's peer is doing with the data sent to it, read from the
// kernel's TCP_INFO. A peer that leaves our data unread keeps answering the
// kernel's window probes and is alive; a peer that answers nothing for 60 s
// while probes or retransmissions go out to it has vanished (its machine off,
// its link down) and is dropped once two readings in a row say so.
#include <netinet/tcp.h>

#include <chrono>

// What one reading says about a peer.
enum class TPeerReading {
  NothingOutstanding,  // no data waits for the peer: keepalive watches it
  Answering,           // data waits, and the peer acknowledges or answers probes
  Silent,              // data waits, nothing acknowledged for 60 s, probes or retransmissions unanswered
};

// Between two readings of a connection with data outstanding.
inline constexpr std::chrono::seconds kPeerReadingInterval{5};
// How long a peer may acknowledge nothing while probed.
inline constexpr std::chrono::milliseconds kPeerSilenceLimit{60000};
// Silent readings in a row that drop the connection.
inline constexpr int kSilentReadingsToDrop = 2;

// Takes the kernel's figures and whether bytes wait for the peer (queued by us
// or in the socket's send queue); returns what they say.
TPeerReading ClassifyPeer(const tcp_info& info, bool outstanding);

// Takes a connected TCP socket and whether the component still queues bytes
// for it; reads its figures and returns what they say (NothingOutstanding
// when they cannot be read).
TPeerReading ReadPeer(int fd, bool queued);
