#pragma once
// The check of every accepted connection against the peer policy, and the
// refusals it leads to. A connection is admitted when it comes from this
// machine (a 127/8 address, or the address the connection itself was made
// to) and its socket belongs to the server's own user; --allow-users admits
// every local user, --allow-remote networks admit peers of other hosts in
// them. A peer whose socket is gone (no process holds it: it closed before
// the accept) cannot be identified and is refused.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "toolkit/net/PeerPolicy.h"
#include "toolkit/net/SocketOwner.h"

// Reasons of a refusal, as the log names them.
inline constexpr const char* kNotThisMachine = "not this machine";
inline constexpr const char* kPeerGone = "peer gone";
inline constexpr const char* kTooManyConnections = "too many connections (at most 256)";
// Takes a uid; returns "another user (uid N)".
std::string AnotherUserReason(uid_t uid);

// Looks up the owner of the peer's socket: its local end is the peer, its
// remote end the server's side of the connection.
using TOwnerLookup = std::function<std::optional<TSocketOwner>(TSocketEnd local, TSocketEnd remote)>;

// Takes the policy, the peer's end and the server's end of a connection, the
// server's uid and the lookup; returns the reason to refuse it, or an empty
// text when it is admitted. The lookup runs only for a local peer whose user
// matters.
std::string RefusalReason(const TPeerPolicy& policy, TSocketEnd peer, TSocketEnd server, uid_t serverUid,
                          const TOwnerLookup& lookup = FindSocketOwner);

// One line of the log about refused connections: the refusal, and how many
// more came within the second after it (0: none counted).
struct TRefusal {
  std::string Address;
  std::string Reason;
  int More = 0;
};
// Takes a refusal; returns "Connection from IP <address> refused: <reason>",
// followed by " (N more in the last second)" when N more were counted.
std::string RefusalText(const TRefusal& refusal);

// Counts refusals so that the log gets at most one line a second about them:
// a refusal after a quiet second is logged at once; those in the second after
// a logged line are counted, and when that second is over the count is logged
// (naming the last one counted), which opens the next second; a second with
// none ends the counting.
class TRefusalCounter {
 public:
  // Takes a refusal; returns the line to log now, or nothing when it is counted.
  // After a line, the caller calls SecondOver one second later.
  std::optional<TRefusal> Refused(TRefusal refusal);
  // The second after a logged line is over: returns the count line, or nothing
  // (counting ends). After a line, the caller calls SecondOver again in one second.
  std::optional<TRefusal> SecondOver();
  // Whether a second after a logged line is running.
  bool Counting() const { return counting_; }

 private:
  bool counting_ = false;
  TRefusal last_;  // the last refusal counted in this second; More is the count
};
