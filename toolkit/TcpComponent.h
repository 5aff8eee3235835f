#pragma once
// TLTCPComponent: an event-driven TCP server on non-blocking IPv4 sockets,
// driven by QSocketNotifier on the GUI thread. One read of a connection (at
// most 262,144 bytes) is one OnReceive; a larger backlog arrives in further
// events. Sends are one non-blocking write each, never queued: what the
// system does not take is dropped. Every outgoing text goes to the current
// client, the connection accepted earliest among those still open.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/Component.h"

class TLTCPComponent;

// One client connection.
class TLSocket {
 public:
  ~TLSocket();
  // Fills `text` with what one read returns (at most 262,144 bytes); empty when
  // nothing could be read. A zero-byte read (the peer closed) or a read error
  // closes the connection. Returns the number of bytes read.
  int GetMessage(std::string& text);
  // The peer's IPv4 address in dotted decimal.
  const std::string& GetPeerAddress() const { return peerAddress_; }
  bool Connected() const { return connected_; }
  bool CanSend() const { return canSend_; }

 private:
  friend class TLTCPComponent;
  explicit TLSocket(TLTCPComponent& owner) : owner_(owner) {}
  TLTCPComponent& owner_;
  int fd_ = -1;
  std::string peerAddress_;
  bool connected_ = false;
  bool canSend_ = false;
  bool canReceive_ = false;
  struct Notifiers;
  std::unique_ptr<Notifiers> notifiers_;
};

class TLTCPComponent : public TComponent {
 public:
  explicit TLTCPComponent(TComponent* owner);
  ~TLTCPComponent() override;
  const TClassInfo& ClassType() const override;

  uint16_t Port = 1500;
  std::string Host = "localhost";
  int Timeout = 0;
  bool ReuseAddress = true;

  std::function<void(TLSocket*)> OnAccept;
  std::function<void(TLSocket*)> OnReceive;
  std::function<void(TLSocket*)> OnDisconnect;
  std::function<void(const std::string& message, TLSocket*)> OnError;

  // Listens on address:port (backlog 5). On failure reports through OnError and returns false.
  bool Listen(uint16_t port, const std::string& address);
  // Writes `text` to the current client; returns the number of bytes written.
  int SendMessage(const std::string& text);
  // True while at least one client connection is connected.
  bool Connected() const;
  // Forced: closes every connection and the listening socket, no OnDisconnect.
  void Disconnect(bool forced = false);

  bool Listening() const;
  int ClientCount() const;
  TLSocket* CurrentClient() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class TLSocket;
};
