// The widget limit against the real binary: 10,000 widgets exist at once;
// the next create is answered by nothing, opens the error box with "Too many
// widgets (at most 10000)" and makes nothing; the server goes on, and a
// destroy makes room for one more.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

constexpr int kMaxWidgets = 10'000;
const std::string kBoxLine = "tobrel: Too many widgets (at most 10000).\n";

class WidgetLimit : public ServerTest {
 protected:
  // The log holds ten thousand listings: a failure shows its end only.
  void TearDown() override {
    if (server_ && HasFailure()) {
      server_->KeepFiles();
      const std::vector<std::string> messages = server_->Messages();
      std::cerr << "[e2e] server files: " << server_->FilesDir() << "\n[e2e] log ends:\n";
      for (auto it = messages.end() - std::min<std::size_t>(messages.size(), 12); it != messages.end(); ++it)
        std::cerr << "  " << Printable(it->substr(0, 200)) << "\n";
      std::cerr << "[e2e] stderr: " << Printable(server_->StderrText()) << "\n";
      server_.reset();
    }
    ServerTest::TearDown();
  }

  // Waits until standard error holds the box's line `count` times.
  ::testing::AssertionResult BoxLines(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::string text = Server().StderrText();
      std::size_t n = 0;
      for (auto at = text.find(kBoxLine); at != std::string::npos; at = text.find(kBoxLine, at + 1)) ++n;
      if (n >= count) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << "standard error holds " << Printable(text);
      std::this_thread::sleep_for(20ms);
    }
  }

  // The refused create: no reply, the box with the limit's text, nothing
  // listed after the dispatch lines. `count`: how many boxes there have been.
  void ExpectRefused(Client& client, std::size_t count) {
    ASSERT_TRUE(client.Send("create TButton {Caption=more,Left=10,Top=10}"));
    EXPECT_TRUE(client.ExpectSilence(500ms)) << "a refused create has no reply";
    EXPECT_TRUE(BoxLines(count));
    ASSERT_TRUE(AnswerErrorBox("Return"));
    ASSERT_TRUE(NoWindowWithin("^tobrel$"));
    const std::vector<std::string> messages = Server().Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.back(), "create: TButton") << "nothing is made or listed";
  }
};

TEST_F(WidgetLimit, TheCreateBeyondTenThousandMakesNothingAndADestroyMakesRoom) {
  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  // Hidden labels: cheap to make and to paint, and they count as any widget.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= kMaxWidgets; ++i) {
    ASSERT_TRUE(client.Send("create TLabel Visible=0")) << i;
    ASSERT_TRUE(client.ExpectBytes("Label" + std::to_string(i) + "\r\n", 10s)) << i;
  }
  std::cout << "[figures] " << kMaxWidgets << " creates in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
            << " ms\n";

  ExpectRefused(client, 1);
  EXPECT_TRUE(Exchange(client, "get Label10000 Visible", "Visible=0\r\n"));
  EXPECT_TRUE(Exchange(client, "get Button10001 Left", "Error: Widget name not found\r\n"));

  EXPECT_TRUE(Exchange(client, "destroy Label77 x", "Widget destroyed\r\n"));
  EXPECT_TRUE(Exchange(client, "create TButton {Caption=last,Left=10,Top=10}", "Button10000\r\n"));
  EXPECT_TRUE(Exchange(client, "get Button10000 Caption", "Caption=last\r\n"));
  ExpectRefused(client, 2);
  EXPECT_TRUE(Server().IsRunning());
}

}  // namespace
}  // namespace e2e
