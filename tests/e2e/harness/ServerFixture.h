#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/ServerProcess.h"

namespace e2e {

// A test with its own running server: started and listening before the test
// body runs, killed after it. A failed test keeps the server's files and
// prints its log.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ServerProcess& Server() { return *server_; }
  // The server's command-line arguments; none unless a fixture says.
  virtual std::vector<std::string> ServerArguments() const { return {}; }

  // Connects and takes the greeting, when it is the only client.
  ::testing::AssertionResult ConnectFirst(Client& client);

  std::unique_ptr<ServerProcess> server_;
};

extern const std::string kGreeting;  // "Tobrel Ready\r\n"

// When the running test has failed: keeps the server's files, takes a
// screenshot while it runs, and prints its log, standard output and error.
void DescribeOnFailure(ServerProcess& server);
// The same for a log that may be tens of megabytes: keeps the server's
// files and prints the log's size, its last messages (each cut by
// `shortened`) and the standard error.
void DescribeLongLogOnFailure(ServerProcess& server, std::string (*shortened)(const std::string& message));

}  // namespace e2e
