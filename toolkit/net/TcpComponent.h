#pragma once
// TLTCPComponent: an event-driven TCP server on non-blocking IPv4 sockets,
// driven by QSocketNotifier on the GUI thread: one for the listening socket,
// one for an epoll set that holds the connections, so that the event loop's
// own poll costs the same however many connections are open. One read of a connection (at
// most 262,144 bytes) is one OnReceive; a larger backlog arrives in further
// events. An outgoing text goes to the current client, the connection
// accepted earliest among those still open that speak text (a connection
// can leave the text protocol for another of its own), or to a connection
// the caller names, and arrives whole and in order:
// what the system does not take at once waits in the connection's output
// queue (at most 32 MiB; a text that does not fit is dropped whole) and is
// written when the socket can take more. A peer that vanishes without closing
// is found by TCP keepalive when idle, and by readings of the connection's
// TCP figures every 5 s while data waits for it (dropped when it has
// acknowledged nothing for 60 s while probes or retransmissions to it go
// unanswered, on two readings in a row), and reported like any other failed
// read or write; a live peer that merely does not read is never dropped.
//
// Every accepted connection is checked against `Peers` before anything else
// (PeerCheck.h), and at most 256 are open at once: a connection refused is
// closed at once, sends and receives nothing, changes no current client and
// raises no OnAccept, only OnRefuse, at most one a second (the refusals of
// the second after a reported one are counted and reported together when the
// second is over).
//
// Every notifier activation is one event entry and runs the handlers through
// RunEventEntry (toolkit/runtime/EventEntry.h): the application's catch point
// once the application object has installed it, else directly.
// Events raised by an operation the caller invoked (OnError from Listen,
// SendMessage, GetMessage, Disconnect) are called directly, inside the
// caller's entry.
//
// Lifetime: a connection that leaves the client list (closed by its peer, by
// an error or by a forced disconnect) is closed at once but its TLSocket is
// released only when no network event is running any more, so a handler can
// use the TLSocket* it was given until it returns, even through nested event
// loops. The component itself must not be destroyed from inside one of its
// own events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/net/OutputQueue.h"
#include "toolkit/net/PeerCheck.h"
#include "toolkit/net/PeerPolicy.h"
#include "toolkit/runtime/Component.h"

class TLTCPComponent;

// One client connection (or the listening socket, which handlers never see).
class TLSocket {
 public:
  ~TLSocket();
  // Takes the text to fill; one recv of at most 262,144 bytes into it. Returns
  // the bytes read; `text` is empty when nothing was read: the connection is
  // not connected, the read would block, the peer closed (the connection is
  // then closed) or the read failed (reported; the connection is closed unless
  // the fault lies in the call itself).
  int GetMessage(std::string& text);
  // The peer's IPv4 address in dotted decimal.
  const std::string& GetPeerAddress() const { return peerAddress_; }
  bool Connected() const { return connected_; }
  // Bytes of accepted texts the system has not taken yet.
  std::size_t QueuedBytes() const { return output_.Size(); }
  // The socket's descriptor; -1 once closed.
  int Handle() const { return fd_; }
  // False once the connection has left the text protocol
  // (TLTCPComponent::LeaveTextProtocol).
  bool SpeaksText() const { return speaksText_; }
  // True once a read of this connection has returned bytes.
  bool HasReceived() const { return hasReceived_; }

  // What the program keeps for the connection (its protocol session);
  // released with the connection.
  struct TAttachment {
    virtual ~TAttachment() = default;
  };
  std::unique_ptr<TAttachment> Attachment;

 private:
  friend class TLTCPComponent;
  explicit TLSocket(TLTCPComponent& owner);
  TLTCPComponent& owner_;
  int fd_ = -1;
  std::string peerAddress_;
  bool connected_ = false;
  bool speaksText_ = true;
  bool hasReceived_ = false;
  TOutputQueue output_;      // what the system has not taken yet; emptied when the socket closes
  bool canReceive_ = false;  // a readable notification has not been answered by a read yet
  bool listed_ = false;      // in the client list (or the endpoint's listening socket)
  int receiving_ = 0;        // its own receive events now running (nested loops)
  bool readPaused_ = false;  // read notifier off until its receive event ends
  int silentReadings_ = 0;   // readings in a row that found the peer silent (DeadPeer.h)
  bool wantRead_ = false;    // readiness to read is watched (the connection's poll set)
  bool wantWrite_ = false;   // readiness to write is watched: texts are queued
  uint32_t watched_ = 0;     // the events registered with the poll set; 0: not in it
  struct Notifiers;
  std::unique_ptr<Notifiers> notifiers_;  // the listening socket's
};

class TLTCPComponent : public TComponent {
 public:
  explicit TLTCPComponent(TComponent* owner);
  // Closes every socket without raising events.
  ~TLTCPComponent() override;
  const TClassInfo& ClassType() const override;

  uint16_t Port = 1500;
  std::string Host = "localhost";
  int Timeout = 0;
  bool ReuseAddress = true;
  // Who may connect; set before Listen.
  TPeerPolicy Peers;

  std::function<void(TLSocket*)> OnAccept;
  std::function<void(TLSocket*)> OnReceive;
  std::function<void(TLSocket*)> OnDisconnect;
  std::function<void(const std::string& message, TLSocket*)> OnError;
  // A connection was refused (or, with More > 0, that many more since the last).
  std::function<void(const TRefusal&)> OnRefuse;

  // Takes a port (0 for an ephemeral one) and a dotted IPv4 address; listens
  // there with a backlog of 5 after a forced disconnect if already listening.
  // Returns true on success; on failure reports through OnError, leaves
  // nothing open and returns false.
  bool Listen(uint16_t port, const std::string& address);
  // Takes a text; hands it to the current client: behind the texts already
  // queued for it, or else written at once as far as the system takes it and
  // the rest queued. Returns the text's length, or 0 when it was dropped
  // whole: without a target, with a target that is closed, when it would
  // take the target's queue past 32 MiB, or when the write failed; each is
  // reported through OnError, and the endpoint keeps listening.
  int SendMessage(const std::string& text);
  // The same for one given connection of this component's client list.
  int SendMessage(const std::string& text, TLSocket& connection);
  // True while at least one connection that speaks text is connected.
  bool Connected() const;
  // Takes a listed connection out of the text protocol: it is never the
  // current client again (the place moves on as on its removal), and
  // Connected no longer counts it. Texts reach it only when named.
  void LeaveTextProtocol(TLSocket& connection);
  // Closes one listed connection now, as a failed read would: OnDisconnect
  // follows and the connection leaves the client list.
  void CloseConnection(TLSocket& connection);
  // Reports the refusals counted and not yet reported (OnRefuse), writes what
  // the connections have queued for at most 2 seconds in all (the
  // caller waits that long at most), then shuts down and closes every
  // connection and the listening socket, no OnDisconnect; the endpoint is
  // idle until the next Listen. A server has no gentler way, so `forced`
  // changes nothing.
  void Disconnect(bool forced = false);

  bool Listening() const;
  // The port the listening socket is bound to; 0 when not listening.
  uint16_t BoundPort() const;
  // Connections in the client list, closed ones awaiting removal included.
  int ClientCount() const;
  // The connection SendMessage writes to (one that speaks text), or nullptr.
  TLSocket* CurrentClient() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class TLSocket;
};
