#include "harness/ServerFixture.h"

#include <iostream>

#include "harness/XDisplay.h"

namespace e2e {

const std::string kGreeting = "Tobrel Ready\r\n";

void ServerTest::SetUp() {
  server_ = std::make_unique<ServerProcess>(std::filesystem::path(), ServerArguments());
  ASSERT_TRUE(server_->WaitUntilListening());
}

void ServerTest::TearDown() {
  if (server_) DescribeOnFailure(*server_);
}

void DescribeOnFailure(ServerProcess& server) {
  if (!::testing::Test::HasFailure()) return;
  server.KeepFiles();
  if (server.IsRunning()) Screenshot(server.FilesDir() / "screen.png");
  server.Describe(std::cerr);
}

::testing::AssertionResult ServerTest::ConnectFirst(Client& client) {
  if (auto connected = client.Connect(); !connected) return connected;
  return client.ExpectBytes(kGreeting);
}

}  // namespace e2e
