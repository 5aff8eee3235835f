// The main window's handlers send every text to the clients through its
// endpoint: the greeting, replies, click notifications, quit's farewell and
// "exit". A recording endpoint stands in for the network's, so nothing may
// reach the client's socket past it.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Form1.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ControlFixture.h"

namespace {

struct TSent {
  bool toCurrentClient;
  std::string text;
  bool operator==(const TSent&) const = default;
};

class RecordingEndpoint : public TEndpoint {
 public:
  explicit RecordingEndpoint(std::vector<TSent>& sent) : sent_(sent) {}
  int Send(const TSendTarget& target, const std::string& text) override {
    sent_.push_back({target.IsCurrentClient(), text});
    return static_cast<int>(text.size());
  }
  bool Connected() const override { return true; }

 private:
  std::vector<TSent>& sent_;
};

void SendFromClient(int fd, const std::string& text) {
  ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// Everything the client reads until the server closes the connection.
std::string ReadToEnd(int fd) {
  std::string data;
  char buffer[4096];
  WaitUntil([&] {
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) data.append(buffer, static_cast<size_t>(n));
    return n == 0;
  });
  return data;
}

TEST(Form1Test, EveryTextToTheClientGoesThroughTheEndpoint) {
  std::unique_ptr<TApplication> application;
  if (!Application) application = std::make_unique<TApplication>();
  std::vector<TSent> sent;
  TForm1 form(std::make_unique<RecordingEndpoint>(sent));
  LogCapture log;  // after the window's own log file was named
  // Not shown: its activation would listen on the server's port. A port of
  // its own instead.
  ASSERT_TRUE(form.Server->Listen(0, "127.0.0.1"));
  const int client = ConnectTo(form.Server->BoundPort());
  ASSERT_GE(client, 0);

  ASSERT_TRUE(WaitUntil([&] { return sent.size() == 1; }));
  SendFromClient(client, "create TButton Left=10\r\n");
  ASSERT_TRUE(WaitUntil([&] { return sent.size() == 2; })) << ::testing::PrintToString(log.Messages());
  auto* button = dynamic_cast<TControl*>(form.FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  MouseClick(button->Widget());
  ASSERT_EQ(sent.size(), 3u);
  SendFromClient(client, "quit\r\n");
  ASSERT_TRUE(WaitUntil([&] { return sent.size() == 5; }));

  EXPECT_EQ(sent, (std::vector<TSent>{{true, "Tobrel Ready\r\n"},
                                      {true, "Button1\r\n"},
                                      {true, "click Button1"},
                                      {true, "Tobrel Exiting\r\n"},
                                      {true, "exit"}}));
  // The quit closed the window and the network; no text went past the endpoint.
  EXPECT_EQ(ReadToEnd(client), "");
  EXPECT_FALSE(form.Server->Listening());
  ::close(client);
}

}  // namespace
