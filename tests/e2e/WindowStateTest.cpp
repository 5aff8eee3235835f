// Form1's WindowState under a real window manager (openbox): what a JSON-lines
// request asks for is what the window manager shows, as the X properties of
// the window say (WM_STATE for a minimized window, _NET_WM_STATE for a
// maximized or full-screen one).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

extern char** environ;

namespace e2e {
namespace {

class WindowState : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    char arg0[] = "openbox";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(posix_spawnp(&windowManager_, "openbox", nullptr, nullptr, argv, environ), 0)
        << "openbox (scripts/packages.txt) is not installed";
  }
  void TearDown() override {
    if (windowManager_ > 0) {
      kill(windowManager_, SIGTERM);
      waitpid(windowManager_, nullptr, 0);
    }
    ServerTest::TearDown();
  }

  // The window's X properties, as xprop prints them.
  static std::string Properties(const std::string& window) {
    return RunCommand({"xprop", "-id", window, "WM_STATE", "_NET_WM_STATE"}, 5s).output;
  }

  // Polls the window's properties until `holds` says they show the state.
  template <class Holds>
  static ::testing::AssertionResult ShowsWithin(const std::string& window, Holds holds) {
    std::string properties;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      properties = Properties(window);
      if (holds(properties)) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "the window's properties stay:\n" << properties;
  }

  pid_t windowManager_ = 0;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(WindowState, TheWindowManagerShowsTheStateAskedFor) {
  const auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window);
  // Managed: the window manager has set its own state on the window.
  ASSERT_TRUE(ShowsWithin(*window, [](const std::string& p) { return Has(p, "window state: Normal"); }));

  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  ASSERT_TRUE(client.Send("tobrel protocol json\n"));
  const std::string greeting = client.ReadFor(1s);
  ASSERT_TRUE(Has(greeting, R"({"protocol":"json")")) << greeting;

  struct Case {
    const char* state;
    bool (*shows)(const std::string&);
  };
  const Case cases[] = {
      {"wsMaximized",
       [](const std::string& p) {
         return Has(p, "_NET_WM_STATE_MAXIMIZED_VERT") && Has(p, "_NET_WM_STATE_MAXIMIZED_HORZ");
       }},
      {"wsNormal", [](const std::string& p) { return Has(p, "Normal") && !Has(p, "MAXIMIZED"); }},
      {"wsFullScreen", [](const std::string& p) { return Has(p, "_NET_WM_STATE_FULLSCREEN"); }},
      {"wsNormal", [](const std::string& p) { return Has(p, "Normal") && !Has(p, "FULLSCREEN"); }},
      {"wsMinimized", [](const std::string& p) { return Has(p, "window state: Iconic"); }},
      {"wsNormal", [](const std::string& p) { return Has(p, "window state: Normal"); }},
  };
  int id = 0;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.state);
    ++id;
    ASSERT_TRUE(client.Send(R"({"id":)" + std::to_string(id) + R"(,"op":"set","name":"Form1","props":{"WindowState":")" +
                            t.state + "\"}}\n"));
    ASSERT_TRUE(client.ExpectBytes(R"({"id":)" + std::to_string(id) + R"(,"ok":{}})" "\n"));
    EXPECT_TRUE(ShowsWithin(*window, t.shows));
  }
}

}  // namespace
}  // namespace e2e
