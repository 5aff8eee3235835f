#pragma once
// What the command interpreter and the click handler need of the network:
// send a text to the current client, and whether any client is connected.
#include <string>

class TEndpoint {
 public:
  virtual ~TEndpoint() = default;
  virtual int SendMessage(const std::string& text) = 0;
  virtual bool Connected() const = 0;
};
