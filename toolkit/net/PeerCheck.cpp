// Decides who may connect, and counts the refusals for the log.
#include "toolkit/net/PeerCheck.h"

#include <arpa/inet.h>

#include <algorithm>

std::string AnotherUserReason(uid_t uid) { return "another user (uid " + std::to_string(uid) + ")"; }

std::string RefusalReason(const TPeerPolicy& policy, TSocketEnd peer, TSocketEnd server, uid_t serverUid,
                          const TOwnerLookup& lookup) {
  const uint32_t address = ntohl(peer.Address);
  const bool local = (address >> 24) == 127 || peer.Address == server.Address;
  if (!local) {
    // A remote peer is judged by address alone, so an empty network list refuses every one.
    const bool listed = std::any_of(policy.RemoteNetworks.begin(), policy.RemoteNetworks.end(),
                                    [&](const TIpv4Network& network) { return network.Contains(address); });
    return listed ? std::string() : kNotThisMachine;
  }
  // Comes before the lookup, so with this option even a peer whose socket is already gone is
  // admitted.
  if (policy.AnyLocalUser) return {};
  const std::optional<TSocketOwner> owner = lookup(peer, server);
  // A socket no process holds any more reports uid 0, whoever made it.
  if (!owner || owner->Inode == 0) return kPeerGone;
  if (owner->Uid != serverUid) return AnotherUserReason(owner->Uid);
  return {};
}

std::string RefusalText(const TRefusal& refusal) {
  std::string text = "Connection from IP " + refusal.Address + " refused: " + refusal.Reason;
  if (refusal.More > 0) text += " (" + std::to_string(refusal.More) + " more in the last second)";
  return text;
}

std::optional<TRefusal> TRefusalCounter::Refused(TRefusal refusal) {
  if (!counting_) {
    counting_ = true;
    last_ = {};
    refusal.More = 0;
    return refusal;
  }
  // The count is carried over to the newest refusal: after a logged one, two more give More 1,
  // then 2.
  const int more = last_.More + 1;
  last_ = std::move(refusal);
  last_.More = more;
  return std::nullopt;
}

std::optional<TRefusal> TRefusalCounter::SecondOver() {
  if (!counting_ || last_.More == 0) {
    counting_ = false;
    return std::nullopt;
  }
  TRefusal line = std::move(last_);
  // The move leaves the integer More as it was, so without this reset the next second would report
  // the old count again.
  last_ = {};
  return line;
}
