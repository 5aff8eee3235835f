#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// A second network namespace, joined to the test program's own by a veth
// pair: a client in it reaches the server over a link that the test can set
// down, so that the client vanishes without closing, as when its machine is
// switched off or its cable pulled. Needs the test program to run in a
// network namespace of its own (run-isolated.sh) with the right to make
// namespaces and veth links; otherwise Ready() is false and Problem() says
// why. Everything goes with the namespace when the object and its
// connections are gone.
class PeerNamespace {
 public:
  // The server as the peer namespace reaches it, and the peer's own address.
  static constexpr const char* kServerAddress = "10.201.0.1";
  static constexpr const char* kPeerAddress = "10.201.0.2";

  PeerNamespace();
  ~PeerNamespace();
  PeerNamespace(const PeerNamespace&) = delete;
  PeerNamespace& operator=(const PeerNamespace&) = delete;

  bool Ready() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  // Connects from the peer namespace to kServerAddress, port 1500, with
  // Nagle's algorithm off. Returns a non-blocking socket, or -1.
  int Connect(std::chrono::milliseconds timeout = 5s);
  // Sets the peer's end of the link down: from now on nothing the peer sends
  // arrives and nothing reaches it; no FIN, no RST, no ICMP.
  ::testing::AssertionResult CutLink();

 private:
  // Runs a command inside the peer namespace; an empty text on success,
  // else what went wrong.
  std::string RunInside(const std::vector<std::string>& argv);

  int namespaceFd_ = -1;
  std::string problem_;
};

}  // namespace e2e
