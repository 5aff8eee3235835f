/*
 * Gives each test a listening server and, when the test fails, leaves enough behind to find out
 * why. SetUp() starts the process and waits for it; TearDown() reports while the process object
 * still exists, since its destructor deletes the files unless KeepFiles() was called before.
 */
#include "harness/ServerFixture.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "harness/Printable.h"
#include "harness/XDisplay.h"

namespace e2e {

const std::string kGreeting = "Tobrel Ready\r\n";

void ServerTest::SetUp() {
  server_ = std::make_unique<ServerProcess>(std::filesystem::path(), ServerArguments());
  // A fatal failure here makes GoogleTest skip the test body, but TearDown() still runs and prints
  // the log.
  ASSERT_TRUE(server_->WaitUntilListening());
}

void ServerTest::TearDown() {
  // The pointer is null when the constructor of ServerProcess threw.
  if (server_) DescribeOnFailure(*server_);
}

void DescribeOnFailure(ServerProcess& server) {
  if (!::testing::Test::HasFailure()) return;
  server.KeepFiles();
  if (server.IsRunning()) Screenshot(server.FilesDir() / "screen.png");
  server.Describe(std::cerr);
}

void DescribeLongLogOnFailure(ServerProcess& server, std::string (*shortened)(const std::string& message)) {
  if (!::testing::Test::HasFailure()) return;
  server.KeepFiles();
  const std::vector<std::string> messages = server.Messages();
  std::cerr << "[e2e] server files: " << server.FilesDir() << "\n[e2e] log of " << server.LogText().size()
            << " bytes ends:\n";
  // With 100 messages this starts at the 93rd; with 3 the minimum keeps the start at the first and
  // not before the beginning.
  for (auto it = messages.end() - std::min<std::size_t>(messages.size(), 8); it != messages.end(); ++it)
    std::cerr << "  " << Printable(shortened(*it)) << "\n";
  std::cerr << "[e2e] stderr: " << Printable(server.StderrText()) << "\n";
}

::testing::AssertionResult ServerTest::ConnectFirst(Client& client) {
  if (auto connected = client.Connect(); !connected) return connected;
  return client.ExpectBytes(kGreeting);
}

}  // namespace e2e
