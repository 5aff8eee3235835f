// The server listens from the window's first activation. Where the window is
// never activated (here a window manager that holds its map request, as a
// compositor without a seat never activates it), the server says so on
// standard error after two seconds, once, and listens as soon as the window
// is shown and activated at last.

#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/HoldingWindowManager.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWaiting =
    "tobrel: waiting for the window to be activated; the server listens on port 1500 once it is\n";

std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

TEST(Activation, AWindowNotActivatedIsToldOnceAndListeningWaitsForTheActivation) {
  HoldingWindowManager manager;
  ASSERT_TRUE(manager.Start());
  ServerProcess server;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server.StderrText().find(kWaiting) == std::string::npos && server.IsRunning() &&
         std::chrono::steady_clock::now() < deadline) {
    manager.Pump();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(server.StderrText().find(kWaiting), std::string::npos) << Printable(server.StderrText());
  EXPECT_EQ(manager.Pump(), 1u) << "the main window's map request is held";
  Client early;
  EXPECT_FALSE(early.Connect(300ms)) << "the server listens before its window was activated";
  EXPECT_FALSE(fs::exists(server.LogPath())) << "the log is made before the activation";

  // The window is shown at last: the program activates it and listens.
  manager.ShowHeld();
  ASSERT_TRUE(server.WaitUntilListening());
  Client client;
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.ExpectBytes(kGreeting));
  ASSERT_TRUE(client.Send("quit"));
  EXPECT_TRUE(client.ExpectBytes("Tobrel Exiting\r\n"));
  auto status = server.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
  EXPECT_EQ(Occurrences(server.StderrText(), kWaiting), 1u) << Printable(server.StderrText());
  if (HasFailure()) server.Describe(std::cerr);
}

}  // namespace
}  // namespace e2e
