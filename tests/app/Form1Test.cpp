// The main window's handlers send every text to the clients through its
// endpoint: the greeting, replies, click notifications, quit's farewell and
// "exit". A recording endpoint stands in for the network's, so nothing may
// reach the client's socket past it. The close button, while a JSON-lines
// connection watches the window for close, is an event and no close.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Form1.h"
#include "app/JsonLines.h"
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

// What comes until it holds `size` bytes (or the time is up, or the end).
std::string ReadBytes(int fd, size_t size) {
  std::string data;
  char buffer[4096];
  WaitUntil([&] {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) data.append(buffer, static_cast<size_t>(n));
    return data.size() >= size || n == 0;
  });
  return data;
}

// The ways a window whose close button is watched still closes, and what
// the JSON connection and the text client then hear.
struct TWayToClose {
  const char* name;
  std::function<void(TForm1& form, int json, int text, LogCapture& log)> close;
  const char* jsonHears;  // after the close event; empty: the connection was gone
  const char* textHears;  // after the greeting
};

TEST(Form1Test, TheCloseButtonIsAnEventWhileAJsonConnectionWatchesTheWindow) {
  std::unique_ptr<TApplication> application;
  if (!Application) application = std::make_unique<TApplication>();
  const std::string exitEvent = R"({"event":"exit","name":"Form1"})" "\n";
  const TWayToClose ways[] = {
      {"the close button once unwatched",
       [](TForm1& form, int json, int, LogCapture&) {
         SendFromClient(json, R"({"id":2,"op":"unwatch","name":"Form1","events":["close"]})" "\n");
         ASSERT_EQ(ReadBytes(json, 17), R"({"id":2,"ok":{}})" "\n");
         EXPECT_TRUE(WindowSystemClose(form.Widget()));
       },
       R"({"event":"exit","name":"Form1"})" "\n", "exit"},
      {"the close button once the watching connection went",
       [](TForm1& form, int json, int, LogCapture& log) {
         ::shutdown(json, SHUT_RDWR);
         ASSERT_TRUE(WaitUntil([&] {
           const auto messages = log.Messages();
           return std::find(messages.begin(), messages.end(), "Connection to client is down") != messages.end();
         }));
         EXPECT_TRUE(WindowSystemClose(form.Widget()));
       },
       "", "exit"},
      {"the program's own close (a signal's)",
       [](TForm1& form, int, int, LogCapture&) { EXPECT_TRUE(form.Widget()->close()); },
       R"({"event":"exit","name":"Form1"})" "\n", "exit"},
      {"a text client's quit",
       [](TForm1&, int, int text, LogCapture&) { SendFromClient(text, "quit\r\n"); },
       R"({"event":"exit","name":"Form1"})" "\n", "Tobrel Exiting\r\nexit"},
      {"the watching connection's quit",
       [](TForm1&, int json, int, LogCapture&) { SendFromClient(json, R"({"id":3,"op":"quit"})" "\n"); },
       R"({"id":3,"ok":{}})" "\n" R"({"event":"exit","name":"Form1"})" "\n", "exit"},
  };
  for (const TWayToClose& way : ways) {
    SCOPED_TRACE(way.name);
    TForm1 form;
    LogCapture log;
    ASSERT_TRUE(form.Server->Listen(0, "127.0.0.1"));
    const int json = ConnectTo(form.Server->BoundPort());
    ASSERT_GE(json, 0);
    SendFromClient(json, "tobrel protocol json\n"
                         R"({"id":1,"op":"watch","name":"Form1","events":["close"]})" "\n");
    const std::string greeting = TJsonLines::GreetingLine(), watched = R"({"id":1,"ok":{}})" "\n";
    const std::string opening = ReadBytes(json, 14 + greeting.size() + watched.size());
    ASSERT_TRUE(opening.ends_with(greeting + watched)) << opening;
    const int text = ConnectTo(form.Server->BoundPort());
    ASSERT_GE(text, 0);
    ASSERT_EQ(ReadBytes(text, 14), "Tobrel Ready\r\n");

    // Twice: the window stays, and each request is heard.
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(WindowSystemClose(form.Widget()));
      const std::string event = R"({"event":"close","name":"Form1"})" "\n";
      EXPECT_EQ(ReadBytes(json, event.size()), event);
    }
    EXPECT_TRUE(form.Server->Listening());
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Close request of Form1 sent to 1 JSON connection; the window stays open"),
              2)
        << ::testing::PrintToString(messages);
    // It still serves.
    SendFromClient(json, R"({"id":4,"op":"list"})" "\n");
    const std::string listed = R"({"id":4,"ok":{"widgets":[]}})" "\n";
    EXPECT_EQ(ReadBytes(json, listed.size()), listed);

    way.close(form, json, text, log);
    EXPECT_TRUE(WaitUntil([&] { return !form.Server->Listening(); }));
    if (*way.jsonHears) {
      EXPECT_EQ(ReadToEnd(json), way.jsonHears);
    }
    EXPECT_EQ(ReadToEnd(text), way.textHears) << "the text client heard nothing of the close requests";
    ::close(json);
    ::close(text);
  }
}

}  // namespace
