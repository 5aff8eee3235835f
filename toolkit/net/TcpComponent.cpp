#include "toolkit/net/TcpComponent.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <list>
#include <optional>
#include <vector>

#include "toolkit/net/DeadPeer.h"
#include "toolkit/net/PeerCheck.h"
#include "toolkit/net/SocketError.h"
#include "toolkit/runtime/EventEntry.h"
#include "toolkit/runtime/TypInfo.h"

namespace {

constexpr size_t kReadSize = 262144;
constexpr int kBacklog = 5;
// Client connections open at once; a desktop's programs need a handful.
constexpr std::size_t kMaxClients = 256;
// How long a close waits, in all, for the queued texts to be written.
constexpr std::chrono::milliseconds kCloseFlush{2000};

// Options of every accepted connection. Nagle off: a notification right after
// a reply must not wait for the peer's delayed ACK. Keepalive after 30 s idle,
// every 5 s, 4 probes: a peer that vanished without closing (machine gone,
// link down) while nothing is sent to it fails the connection within about a
// minute instead of holding the current-client place for ever. A live idle
// peer answers the probes and stays. A vanished peer with data on its way to
// it is found by the readings of DeadPeer.h; a live peer that merely does not
// read answers the window probes and stays however long it takes.
struct TSocketOption {
  int level;
  int name;
  int value;
};
constexpr TSocketOption kConnectionOptions[] = {
    {IPPROTO_TCP, TCP_NODELAY, 1},   {SOL_SOCKET, SO_KEEPALIVE, 1}, {IPPROTO_TCP, TCP_KEEPIDLE, 30},
    {IPPROTO_TCP, TCP_KEEPINTVL, 5}, {IPPROTO_TCP, TCP_KEEPCNT, 4},
};

// One OnError to raise: its text and the connection it concerns (nullptr for
// the listening socket).
struct TReport {
  std::string text;
  TLSocket* socket;
};
using TReports = std::vector<TReport>;

// Takes an errno; true when the call merely found nothing to do now.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

struct TLSocket::Notifiers {
  std::unique_ptr<QSocketNotifier> read;
};

TLSocket::TLSocket(TLTCPComponent& owner) : owner_(owner) {}

TLSocket::~TLSocket() {
  notifiers_.reset();  // unregister before the descriptor goes
  if (fd_ >= 0) ::close(fd_);
}

struct TLTCPComponent::Impl {
  explicit Impl(TLTCPComponent& self)
      : self(self), readBuffer(new char[kReadSize]), poller(::epoll_create1(EPOLL_CLOEXEC)) {
    if (poller >= 0) {
      pollerNotifier = std::make_unique<QSocketNotifier>(poller, QSocketNotifier::Read);
      QObject::connect(pollerNotifier.get(), &QSocketNotifier::activated, pollerNotifier.get(), [this] { Ready(); });
    }
    refusalTimer.setSingleShot(true);
    refusalTimer.setInterval(1000);
    QObject::connect(&refusalTimer, &QTimer::timeout, &refusalTimer, [this] { RefusalSecondOver(); });
    peerTimer.setInterval(std::chrono::milliseconds(kPeerReadingInterval));
    QObject::connect(&peerTimer, &QTimer::timeout, &peerTimer, [this] { ReadPeers(); });
  }

  TLTCPComponent& self;
  std::unique_ptr<TLSocket> listener;
  std::list<std::unique_ptr<TLSocket>> clients;  // newest first
  TLSocket* marker = nullptr;                     // the listener, a listed client, or none
  std::list<std::unique_ptr<TLSocket>> retired;   // closed and unlisted, released when idle
  int depth = 0;                                  // network events and operations now running
  uint16_t boundPort = 0;
  int spareFd = -1;  // given up to accept and drop a connection when descriptors run out
  bool sweepPending = false;
  QObject sweepContext;  // cancels a pending sweep when the component goes
  std::unique_ptr<char[]> readBuffer;
  std::unique_ptr<TSocketOwnerFinder> owners;  // while listening
  // The connections' poll set, watched by one notifier. Level-triggered:
  // a connection is reported again while it stays readable (or writable).
  int poller = -1;
  std::unique_ptr<QSocketNotifier> pollerNotifier;
  TRefusalCounter refusals;
  QTimer refusalTimer;  // ends the second after a reported refusal
  QTimer peerTimer;     // reads the peers' figures while data waits for one

  ~Impl() {
    pollerNotifier.reset();  // unregister before the descriptor goes
    if (poller >= 0) ::close(poller);
  }

  // Takes a connection; registers with the poll set the events it watches now
  // (none: taken out of the set, so that a hang-up it does not read yet is
  // not reported over and over).
  void Interest(TLSocket& socket) {
    const uint32_t events = (socket.wantRead_ ? uint32_t{EPOLLIN} : 0) | (socket.wantWrite_ ? uint32_t{EPOLLOUT} : 0);
    if (socket.fd_ < 0 || poller < 0 || events == socket.watched_) return;
    epoll_event change{};
    change.events = events;
    change.data.ptr = &socket;
    const int operation = events == 0 ? EPOLL_CTL_DEL : socket.watched_ == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (::epoll_ctl(poller, operation, socket.fd_, &change) == 0) socket.watched_ = events;
  }
  void WatchRead(TLSocket& socket, bool on) {
    socket.wantRead_ = on;
    Interest(socket);
  }
  void WatchWrite(TLSocket& socket, bool on) {
    socket.wantWrite_ = on;
    Interest(socket);
  }

  // The poll set has a connection ready: one notification of one connection,
  // as its own notifier would have given it (the set's notifier fires again
  // while more are ready, and the set hands them out in turn).
  void Ready() {
    epoll_event ready{};
    if (::epoll_wait(poller, &ready, 1, 0) != 1) return;
    auto* socket = static_cast<TLSocket*>(ready.data.ptr);
    if ((ready.events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) && socket->wantWrite_) Writable(socket);
    else if (socket->wantRead_) Readable(socket);
  }

  // Marks a network event or an operation as running; when the outermost one
  // ends, the retired sockets are released.
  struct Scope {
    Impl& impl;
    explicit Scope(Impl& impl) : impl(impl) { ++impl.depth; }
    ~Scope() {
      if (--impl.depth == 0) impl.retired.clear();
    }
  };

  // Marks a connection as inside its own receive event. A nested event loop
  // (an error box) that finds the connection readable meanwhile does not
  // re-enter it: that activation turns the read notifier off (Readable), and
  // the notifier comes back when the outermost receive event ends. Turning
  // it off for every event instead would cost two changes of the event
  // loop's poll set per instruction.
  struct ReceiveScope {
    Impl& impl;
    TLSocket& socket;
    ReceiveScope(Impl& impl, TLSocket& socket) : impl(impl), socket(socket) { ++socket.receiving_; }
    ~ReceiveScope() {
      if (--socket.receiving_ > 0) return;
      if (socket.connected_) {
        if (socket.readPaused_) impl.WatchRead(socket, true);
        socket.readPaused_ = false;
      } else if (socket.listed_) {
        impl.ScheduleSweep();  // the post-processing was cut short by an exception
      }
    }
  };

  // Takes reports; raises OnError for each, in order.
  void Raise(const TReports& reports) {
    for (const TReport& report : reports)
      if (self.OnError) self.OnError(report.text, report.socket);
  }

  // Takes a socket, whether to shut it down first and the connection to name
  // in reports; stops its notifiers and closes it, adding failures to `reports`.
  void CloseSocket(TLSocket& socket, bool shutdownFirst, TLSocket* reportAs, TReports& reports) {
    if (socket.fd_ < 0) return;
    if (socket.notifiers_) socket.notifiers_->read->setEnabled(false);
    socket.wantRead_ = socket.wantWrite_ = false;
    Interest(socket);  // out of the poll set before the descriptor goes
    if (shutdownFirst && ::shutdown(socket.fd_, SHUT_RDWR) != 0)
      reports.push_back({SocketErrorText(TSocketCall::Shutdown, errno), reportAs});
    if (::close(socket.fd_) != 0) reports.push_back({SocketErrorText(TSocketCall::Closesocket, errno), reportAs});
    socket.fd_ = -1;
    socket.connected_ = false;
    socket.output_.Clear();
    socket.canReceive_ = false;
  }

  // Takes a listed client connection; closes it and leaves it listed until
  // its receive event or a later sweep raises OnDisconnect and removes it.
  void CloseConnection(TLSocket& socket, bool shutdownFirst, TReports& reports) {
    CloseSocket(socket, shutdownFirst, &socket, reports);
    if (socket.listed_) ScheduleSweep();
  }

  // Takes a connection, the failed call and its errno; closes the connection
  // as the error demands and reports the error first, then any close failure.
  void ReportIoError(TLSocket& socket, TSocketCall call, int error) {
    TReports reports{{SocketErrorText(call, error), &socket}};
    switch (IoErrorOutcome(error)) {
      case TIoErrorOutcome::KeepOpen: break;
      case TIoErrorOutcome::CloseWithoutShutdown: CloseConnection(socket, false, reports); break;
      case TIoErrorOutcome::ShutdownAndClose: CloseConnection(socket, true, reports); break;
    }
    Raise(reports);
  }

  // Takes the socket, the failed call and its errno of a failed Listen;
  // closes the socket, reports, returns false.
  bool FailListen(int fd, TSocketCall call, int error) {
    TReports reports{{SocketErrorText(call, error), nullptr}};
    if (fd >= 0 && ::close(fd) != 0) reports.push_back({SocketErrorText(TSocketCall::Closesocket, errno), nullptr});
    Raise(reports);
    return false;
  }

  // Takes a listed client; takes it off the list, moving the current-client
  // marker off it first.
  void Remove(TLSocket* socket) {
    if (!socket->listed_) return;
    auto it = std::find_if(clients.begin(), clients.end(), [socket](auto& c) { return c.get() == socket; });
    MoveMarkerOff(it);
    socket->listed_ = false;
    retired.splice(retired.end(), clients, it);
  }

  // Takes a position in the client list; when the current-client marker is
  // there, moves it to the nearest older connection that speaks text, else
  // the nearest newer one, else none.
  void MoveMarkerOff(std::list<std::unique_ptr<TLSocket>>::iterator it) {
    if (marker != it->get()) return;
    marker = nullptr;
    for (auto older = std::next(it); older != clients.end(); ++older) {
      if ((*older)->speaksText_) {
        marker = older->get();
        return;
      }
    }
    for (auto newer = it; newer != clients.begin();) {
      --newer;
      if ((*newer)->speaksText_) {
        marker = newer->get();
        return;
      }
    }
  }

  // Takes a closed, listed connection; raises OnDisconnect, then removes it
  // (also when the handler throws).
  void Disconnected(TLSocket* socket) {
    struct RemoveAfterwards {
      Impl& impl;
      TLSocket* socket;
      ~RemoveAfterwards() { impl.Remove(socket); }
    } removal{*this, socket};
    RunEventEntry([&] {
      if (self.OnDisconnect) self.OnDisconnect(socket);
    });
  }

  // Schedules a sweep, an event of its own right after the current one.
  void ScheduleSweep() {
    if (sweepPending) return;
    sweepPending = true;
    QTimer::singleShot(0, &sweepContext, [this] { Sweep(); });
  }

  // Finishes connections closed outside their own receive event (a write
  // error, a read made elsewhere, an exception that cut the receive event
  // short): OnDisconnect, then removal.
  void Sweep() {
    sweepPending = false;
    Scope scope(*this);
    for (;;) {
      auto it = std::find_if(clients.begin(), clients.end(),
                             [](auto& c) { return !c->connected_ && c->receiving_ == 0; });
      if (it == clients.end()) return;
      Disconnected(it->get());
    }
  }

  // Takes a fresh descriptor and whether it is the listener; watches it: the
  // listener by a notifier of its own, a connection for reading in the poll
  // set (for writing too while texts are queued).
  void Watch(TLSocket& socket, bool isListener) {
    if (!isListener) {
      WatchRead(socket, true);
      return;
    }
    socket.notifiers_ = std::make_unique<TLSocket::Notifiers>();
    socket.notifiers_->read = std::make_unique<QSocketNotifier>(socket.fd_, QSocketNotifier::Read);
    QSocketNotifier* read = socket.notifiers_->read.get();
    QObject::connect(read, &QSocketNotifier::activated, read, [this] { Accept(); });
  }

  // An incoming-connection notification: accepts one connection (the notifier
  // fires again while more are pending, so other sockets get their turn) and
  // checks it; one refused is closed at once, before anything is sent.
  void Accept() {
    Scope scope(*this);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listener->fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      if (WouldBlock(error)) return;  // the pending connection went away before we took it
      if (error == EMFILE || error == ENFILE) DropPending();
      RunEventEntry([&] { Raise({{SocketErrorText(TSocketCall::Accept, error), nullptr}}); });
      return;
    }
    char address[INET_ADDRSTRLEN] = "";
    if (!::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address)) address[0] = '\0';
    const std::string refusal = Check(fd, peer);
    if (!refusal.empty()) {
      ::close(fd);  // nothing was sent; the peer sees the end of the stream
      Refuse({address, refusal});
      return;
    }
    auto owned = std::unique_ptr<TLSocket>(new TLSocket(self));
    TLSocket* socket = owned.get();
    socket->fd_ = fd;
    socket->connected_ = true;
    socket->listed_ = true;
    socket->peerAddress_ = address;
    TReports reports;
    for (const TSocketOption& option : kConnectionOptions) {
      if (::setsockopt(fd, option.level, option.name, &option.value, sizeof option.value) != 0)
        reports.push_back({SocketErrorText(TSocketCall::SetSockOpt, errno), socket});
    }
    Watch(*socket, false);
    clients.push_front(std::move(owned));
    if (!marker || marker == listener.get()) marker = socket;
    if (!reports.empty()) RunEventEntry([&] { Raise(reports); });
    RunEventEntry([&] {
      if (self.OnAccept) self.OnAccept(socket);
    });
  }

  // Takes an accepted descriptor and its peer's address; returns why the
  // connection is refused, or an empty text.
  std::string Check(int fd, const sockaddr_in& peer) {
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0) own = {};
    auto lookup = [this](TSocketEnd local, TSocketEnd remote) { return owners->Find(local, remote); };
    std::string reason = RefusalReason(self.Peers, TSocketEnd::Of(peer), TSocketEnd::Of(own), ::geteuid(), lookup);
    if (reason.empty() && clients.size() >= kMaxClients) reason = kTooManyConnections;
    return reason;
  }

  // Takes a refusal; reports it now, or counts it when a refusal was reported
  // less than a second ago.
  void Refuse(TRefusal refusal) {
    std::optional<TRefusal> line = refusals.Refused(std::move(refusal));
    if (!line) return;
    refusalTimer.start();
    RunEventEntry([&] { RaiseRefusal(*line); });
  }

  // The second after a reported refusal is over: reports what it counted,
  // which starts the next second.
  void RefusalSecondOver() {
    Scope scope(*this);
    std::optional<TRefusal> line = refusals.SecondOver();
    if (!line) return;
    refusalTimer.start();
    RunEventEntry([&] { RaiseRefusal(*line); });
  }

  void RaiseRefusal(const TRefusal& refusal) {
    if (self.OnRefuse) self.OnRefuse(refusal);
  }

  // Every 5 s while data waits for a peer: reads each connection's figures
  // and drops, through the path of a failed write, those found silent on
  // two readings in a row. Stops when no data waits for anyone.
  void ReadPeers() {
    Scope scope(*this);
    bool waiting = false;
    std::vector<TLSocket*> silent;
    for (auto& client : clients) {
      if (!client->connected_) continue;
      switch (ReadPeer(client->fd_, !client->output_.Empty())) {
        case TPeerReading::NothingOutstanding: client->silentReadings_ = 0; continue;
        case TPeerReading::Answering: client->silentReadings_ = 0; break;
        case TPeerReading::Silent: ++client->silentReadings_; break;
      }
      waiting = true;
      if (client->silentReadings_ >= kSilentReadingsToDrop) silent.push_back(client.get());
    }
    if (!waiting) peerTimer.stop();
    for (TLSocket* socket : silent) {
      RunEventEntry([&] {
        socket->output_.Clear();
        ReportIoError(*socket, TSocketCall::Send, ETIMEDOUT);
      });
    }
  }

  // Data was handed to a connection: its peer's figures are read from now on.
  void WatchPeers() {
    if (!peerTimer.isActive()) peerTimer.start();
  }

  // Out of descriptors: frees the spare one to accept the first pending
  // connection and close it at once, so the queue drains instead of the
  // notifier firing for it forever.
  void DropPending() {
    if (spareFd < 0) return;
    ::close(spareFd);
    int fd = ::accept4(listener->fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  // A readable notification on a connection: OnReceive, a read of our own if
  // the handler made none (so unread data cannot make the notifier spin),
  // then, if the connection closed, OnDisconnect and removal.
  void Readable(TLSocket* socket) {
    if (socket->receiving_ > 0) {  // a nested loop inside this connection's own receive event
      socket->readPaused_ = true;
      WatchRead(*socket, false);
      return;
    }
    Scope scope(*this);
    if (!socket->connected_) return;
    {
      ReceiveScope receiving(*this, *socket);
      socket->canReceive_ = true;
      RunEventEntry([&] {
        if (self.OnReceive) self.OnReceive(socket);
      });
      if (socket->connected_ && socket->canReceive_) {
        RunEventEntry([&] {
          std::string dropped;
          socket->GetMessage(dropped);
        });
      }
    }
    if (!socket->connected_ && socket->listed_ && socket->receiving_ == 0) Disconnected(socket);
  }

  // A writability notification: writes what the system takes of the queue.
  void Writable(TLSocket* socket) {
    Scope scope(*this);
    RunEventEntry([&] { WriteQueued(*socket); });
  }

  // Takes a connection; writes from its queue what the system takes now and
  // watches for writability while bytes remain. A failed write is reported
  // and loses the queue (the connection is closed as the error demands).
  void WriteQueued(TLSocket& socket) {
    if (!socket.connected_) return;
    if (int error = socket.output_.WriteTo(socket.fd_)) {
      socket.output_.Clear();
      ReportIoError(socket, TSocketCall::Send, error);
    }
    if (socket.connected_) WatchWrite(socket, !socket.output_.Empty());
  }

  // Writes the connections' queues, waiting for them to take data, until all
  // are written, the connections with bytes left have failed, or the close
  // time is up. Blocks the calling thread for that time at most.
  void FlushQueues() {
    const auto deadline = std::chrono::steady_clock::now() + kCloseFlush;
    for (;;) {
      std::vector<pollfd> waiting;
      std::vector<TLSocket*> sockets;
      for (auto& client : clients) {
        if (!client->connected_ || client->output_.Empty()) continue;
        waiting.push_back({client->fd_, POLLOUT, 0});
        sockets.push_back(client.get());
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (waiting.empty() || left.count() <= 0) return;
      const int ready = ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) return;
      for (size_t i = 0; ready > 0 && i < waiting.size(); ++i)
        if (waiting[i].revents != 0) WriteQueued(*sockets[i]);
    }
  }

  // Takes nothing; closes every socket and lists them for release, adding
  // close failures to `reports`. No events.
  void CloseAll(TReports& reports) {
    for (auto& client : clients) {
      CloseSocket(*client, true, client.get(), reports);
      client->listed_ = false;
    }
    retired.splice(retired.end(), clients);
    if (listener) {
      CloseSocket(*listener, false, nullptr, reports);
      listener->listed_ = false;
      retired.push_back(std::move(listener));
    }
    if (spareFd >= 0) ::close(spareFd);
    spareFd = -1;
    peerTimer.stop();
    owners.reset();
    marker = nullptr;
    boundPort = 0;
  }
};

int TLSocket::GetMessage(std::string& text) {
  text.clear();
  if (!connected_) return 0;
  TLTCPComponent::Impl& impl = *owner_.impl_;
  TLTCPComponent::Impl::Scope scope(impl);
  canReceive_ = false;
  ssize_t n = ::recv(fd_, impl.readBuffer.get(), kReadSize, 0);
  int error = errno;
  if (n > 0) {
    hasReceived_ = true;
    text.assign(impl.readBuffer.get(), static_cast<size_t>(n));
    return static_cast<int>(n);
  }
  text.shrink_to_fit();
  if (n == 0) {  // the peer closed its side
    TReports reports;
    impl.CloseConnection(*this, true, reports);
    impl.Raise(reports);
  } else if (!WouldBlock(error)) {
    impl.ReportIoError(*this, TSocketCall::Get, error);
  }
  return 0;
}

TLTCPComponent::TLTCPComponent(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>(*this)) {}

TLTCPComponent::~TLTCPComponent() {
  TReports ignored;
  impl_->CloseAll(ignored);
}

const TClassInfo& TLTCPComponent::ClassType() const {
  static const TClassInfo info = [] {
    TClassInfo c;
    c.ClassName = "TLTCPComponent";
    return c;
  }();
  return info;
}

bool TLTCPComponent::Listen(uint16_t port, const std::string& address) {
  Impl::Scope scope(*impl_);
  if (impl_->listener) Disconnect(true);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return impl_->FailListen(-1, TSocketCall::Socket, errno);
  int on = 1;
  if (ReuseAddress && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return impl_->FailListen(fd, TSocketCall::SetSockOpt, errno);
  // Room for a whole read in the receive window of every connection (they
  // inherit it; the window scale is agreed on at the handshake): a client's
  // instruction of up to 262,144 bytes, written at once, can then arrive
  // before the read that takes it instead of being held back by a window
  // that a fresh connection starts with a quarter of that. A refusal only
  // leaves the system's default.
  int receiveBuffer = static_cast<int>(2 * kReadSize);
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1)
    return impl_->FailListen(fd, TSocketCall::Bind, EINVAL);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0)
    return impl_->FailListen(fd, TSocketCall::Bind, errno);
  if (::listen(fd, kBacklog) != 0) return impl_->FailListen(fd, TSocketCall::Listen, errno);
  socklen_t length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) impl_->boundPort = ntohs(bound.sin_port);
  impl_->listener.reset(new TLSocket(*this));
  impl_->listener->fd_ = fd;
  impl_->listener->listed_ = true;
  impl_->Watch(*impl_->listener, true);
  impl_->marker = impl_->listener.get();
  impl_->spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  impl_->owners = std::make_unique<TSocketOwnerFinder>();
  return true;
}

int TLTCPComponent::SendMessage(const std::string& text) {
  TLSocket* target = CurrentClient();
  if (!target) {
    Impl::Scope scope(*impl_);
    impl_->Raise({{kNoSocketToSend, nullptr}});
    return 0;
  }
  return SendMessage(text, *target);
}

int TLTCPComponent::SendMessage(const std::string& text, TLSocket& connection) {
  Impl::Scope scope(*impl_);
  TLSocket* target = &connection;
  if (!target->connected_) {
    impl_->Raise({{kSendNotConnected, target}});
    return 0;
  }
  TOutputQueue& queue = target->output_;
  if (!queue.Fits(text.size())) {
    impl_->Raise({{kSendBufferFull, target}});
    return 0;
  }
  // Behind queued bytes a text waits its turn; otherwise it is written at
  // once and only what the system does not take is queued.
  size_t written = 0;
  if (queue.Empty()) {
    ssize_t n = ::send(target->fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    int error = errno;
    if (n < 0 && !WouldBlock(error)) {
      impl_->ReportIoError(*target, TSocketCall::Send, error);
      return 0;
    }
    written = n > 0 ? static_cast<size_t>(n) : 0;
  }
  if (written < text.size()) {
    queue.Append(text.data() + written, text.size() - written);
    impl_->WatchWrite(*target, true);
  }
  impl_->WatchPeers();
  return static_cast<int>(text.size());
}

bool TLTCPComponent::Connected() const {
  return std::any_of(impl_->clients.begin(), impl_->clients.end(),
                     [](auto& c) { return c->connected_ && c->speaksText_; });
}

void TLTCPComponent::LeaveTextProtocol(TLSocket& connection) {
  if (!connection.speaksText_) return;
  auto& clients = impl_->clients;
  auto it = std::find_if(clients.begin(), clients.end(), [&](auto& c) { return c.get() == &connection; });
  if (it != clients.end()) impl_->MoveMarkerOff(it);
  connection.speaksText_ = false;
}

void TLTCPComponent::CloseConnection(TLSocket& connection) {
  Impl::Scope scope(*impl_);
  TReports reports;
  impl_->CloseConnection(connection, true, reports);
  impl_->Raise(reports);
}

void TLTCPComponent::Disconnect(bool) {
  Impl::Scope scope(*impl_);
  if (std::optional<TRefusal> line = impl_->refusals.SecondOver()) impl_->RaiseRefusal(*line);
  impl_->refusalTimer.stop();
  impl_->refusals = TRefusalCounter();
  impl_->FlushQueues();
  TReports reports;
  impl_->CloseAll(reports);
  impl_->Raise(reports);
}

bool TLTCPComponent::Listening() const { return impl_->listener != nullptr; }

uint16_t TLTCPComponent::BoundPort() const { return impl_->boundPort; }

int TLTCPComponent::ClientCount() const { return static_cast<int>(impl_->clients.size()); }

TLSocket* TLTCPComponent::CurrentClient() const {
  if (impl_->marker && impl_->marker != impl_->listener.get()) return impl_->marker;
  for (auto& client : impl_->clients) {
    if (client->speaksText_) return client.get();
  }
  return nullptr;
}
