// The floor: the least a loopback server can do per instruction. One thread,
// epoll, non-blocking sockets with TCP_NODELAY, one read of up to 262,144
// bytes per readable event, answered by one write of "OK\r\n". It greets a
// new connection with "Tobrel Ready\r\n" so the same client drives it, and
// exits on a read of exactly "quit".
//
//   tobrel-bench-floor PORT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FloorListener.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 1501;
  const int listener = OpenFloorListener(port);
  const int on = 1;  // TCP_NODELAY on accepted connections
  if (listener < 0) {
    std::perror("floor: bind/listen");
    return 1;
  }
  int poller = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listener;
  ::epoll_ctl(poller, EPOLL_CTL_ADD, listener, &ev);
  std::vector<char> buffer(262144);
  static const char kGreeting[] = "Tobrel Ready\r\n";
  static const char kOk[] = "OK\r\n";
  for (;;) {
    epoll_event events[16];
    int n = ::epoll_wait(poller, events, 16, -1);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == listener) {
        int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) continue;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        epoll_event cev{};
        cev.events = EPOLLIN;
        cev.data.fd = client;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, client, &cev);
        (void)!::send(client, kGreeting, sizeof kGreeting - 1, MSG_NOSIGNAL);
        continue;
      }
      ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        continue;
      }
      if (got == 4 && std::memcmp(buffer.data(), "quit", 4) == 0) return 0;
      (void)!::send(fd, kOk, sizeof kOk - 1, MSG_NOSIGNAL);
    }
  }
}
