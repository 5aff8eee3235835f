#pragma once
// The interpreter's endpoint on top of the TCP component: every text goes to
// the component's current client.
#include "protocol/Endpoint.h"
#include "toolkit/net/TcpComponent.h"

class TServerEndpoint : public TEndpoint {
 public:
  explicit TServerEndpoint(TLTCPComponent& server) : server_(server) {}
  int SendMessage(const std::string& text) override { return server_.SendMessage(text); }
  bool Connected() const override { return server_.Connected(); }

 private:
  TLTCPComponent& server_;
};
