#pragma once
// The listening socket both floor servers use, set up as the server sets up
// its own: non-blocking, address reuse, a receive buffer that holds a whole
// read of 262,144 bytes, every IPv4 address, backlog 5.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// Takes the port; returns the listening descriptor, or -1 when bind or listen fails.
inline int OpenFloorListener(int port) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int receiveBuffer = 2 * 262144;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 5) != 0) {
    ::close(listener);
    return -1;
  }
  return listener;
}
