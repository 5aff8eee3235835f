// The Qt floor: the floor server's work done the way the server does it, in
// a Qt Widgets program with a shown window, its sockets watched by
// QSocketNotifier in Qt's event loop. The gap between this and the plain
// floor is the event loop's own share; the gap between the server and this
// is the server's.
//
//   tobrel-bench-qtfloor PORT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FloorListener.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 1502;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QWidget window;
  window.setGeometry(682, 115, 320, 240);
  window.show();
  window.activateWindow();

  const int listener = OpenFloorListener(port);
  const int on = 1;  // TCP_NODELAY on accepted connections
  if (listener < 0) return 1;

  std::vector<char> buffer(262144);
  std::vector<std::unique_ptr<QSocketNotifier>> clients;
  QSocketNotifier accepting(listener, QSocketNotifier::Read);
  QObject::connect(&accepting, &QSocketNotifier::activated, [&] {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QSocketNotifier* self = notifier.get();
    QObject::connect(self, &QSocketNotifier::activated, [&, fd, self] {
      ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        self->setEnabled(false);
        ::close(fd);
        return;
      }
      if (got == 4 && std::memcmp(buffer.data(), "quit", 4) == 0) {
        QApplication::quit();
        return;
      }
      (void)!::send(fd, "OK\r\n", 4, MSG_NOSIGNAL);
    });
    clients.push_back(std::move(notifier));
    (void)!::send(fd, "Tobrel Ready\r\n", 14, MSG_NOSIGNAL);
  });
  return QApplication::exec();
}
