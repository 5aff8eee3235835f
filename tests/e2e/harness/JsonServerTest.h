#pragma once
// A server test whose first client, `json`, has opted in to JSON lines and
// read its greeting: requests go as lines, replies and events are read a
// line at a time.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/ServerFixture.h"

namespace e2e {

class JsonServerTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ConnectFirst(json));
    const std::string greeting = Request("tobrel protocol json");
    ASSERT_TRUE(greeting.starts_with(R"({"protocol":"json",)")) << greeting;
  }

  // Sends a line and returns the next line that comes (empty when none came in time).
  std::string Request(const std::string& line) {
    if (!json.Send(line + "\n")) return {};
    return NextLine();
  }
  std::string NextLine() { return json.ReadLine(lineTimeout); }

  Client json;
  // How long a line may take to come.
  std::chrono::milliseconds lineTimeout = std::chrono::seconds(5);
};

}  // namespace e2e
