#pragma once
// The one route of every text the server sends: the interpreter's replies,
// the greeting, click notifications, "exit" and "Tobrel Exiting". Each send
// names its receiver: the current client (the connection the server answers
// at the time of the send) or one given connection.
#include <string>

class TLSocket;

// The receiver of one send.
class TSendTarget {
 public:
  static TSendTarget CurrentClient() { return TSendTarget(nullptr); }
  static TSendTarget Connection(TLSocket& connection) { return TSendTarget(&connection); }

  bool IsCurrentClient() const { return connection_ == nullptr; }
  // The given connection; nullptr for the current client.
  TLSocket* GivenConnection() const { return connection_; }

 private:
  explicit TSendTarget(TLSocket* connection) : connection_(connection) {}
  TLSocket* connection_;
};

class TEndpoint {
 public:
  virtual ~TEndpoint() = default;
  // Hands the text to the target. Returns its length, or 0 when the network
  // dropped it (and reported why).
  virtual int Send(const TSendTarget& target, const std::string& text) = 0;
  // True while at least one client is connected.
  virtual bool Connected() const = 0;
};
