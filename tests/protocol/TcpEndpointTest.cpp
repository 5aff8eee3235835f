// The endpoint on the TCP component sends each text where its target says:
// the current client (the connection accepted first) or the given one.
#include "protocol/TcpEndpoint.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Loopback.h"

namespace {

// What the client can read within the wait, up to `bytes`.
std::string ReadUpTo(int fd, size_t bytes) {
  std::string data;
  char buffer[256];
  WaitUntil([&] {
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) data.append(buffer, static_cast<size_t>(n));
    return data.size() >= bytes;
  });
  return data;
}

TEST(TcpEndpoint, EachTextGoesToItsTarget) {
  TLTCPComponent server(nullptr);
  std::vector<TLSocket*> accepted;
  server.OnAccept = [&](TLSocket* socket) { accepted.push_back(socket); };
  ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
  TServerEndpoint endpoint(server);
  EXPECT_FALSE(endpoint.Connected());

  const int first = ConnectTo(server.BoundPort());
  const int second = ConnectTo(server.BoundPort());
  ASSERT_TRUE(WaitUntil([&] { return accepted.size() == 2; }));
  EXPECT_TRUE(endpoint.Connected());

  EXPECT_EQ(endpoint.Send(TSendTarget::CurrentClient(), "OK\r\n"), 4);
  EXPECT_EQ(endpoint.Send(TSendTarget::Connection(*accepted[1]), "Tobrel Ready\r\n"), 14);
  EXPECT_EQ(endpoint.Send(TSendTarget::CurrentClient(), "exit"), 4);
  EXPECT_EQ(ReadUpTo(first, 8), "OK\r\nexit");
  EXPECT_EQ(ReadUpTo(second, 14), "Tobrel Ready\r\n");
  ::close(first);
  ::close(second);
}

}  // namespace
