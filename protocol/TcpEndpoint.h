#pragma once
// The endpoint on top of the TCP component: a text for the current client
// goes where the component's SendMessage puts it, one for a given connection
// to that connection.
#include "protocol/Endpoint.h"
#include "toolkit/net/TcpComponent.h"

class TServerEndpoint : public TEndpoint {
 public:
  explicit TServerEndpoint(TLTCPComponent& server) : server_(server) {}
  int Send(const TSendTarget& target, const std::string& text) override {
    if (target.IsCurrentClient()) return server_.SendMessage(text);
    return server_.SendMessage(text, *target.GivenConnection());
  }
  bool Connected() const override { return server_.Connected(); }

 private:
  TLTCPComponent& server_;
};
