// The TCP component against real loopback clients. Each fixture listens on an
// ephemeral port of 127.0.0.1, so parallel test runs do not collide.
#include "toolkit/net/TcpComponent.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/Loopback.h"
#include "toolkit/controls/Application.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Runs the event loop for `ms` milliseconds.
void RunFor(int ms) {
  WaitUntil([] { return false; }, ms);
}

int OpenDescriptorCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}

class RecordingPresenter : public TErrorPresenter {
 public:
  explicit RecordingPresenter(std::vector<std::string>& shown) : shown_(shown) {}
  void Show(const std::string&, const std::string& text) override { shown_.push_back(text); }

 private:
  std::vector<std::string>& shown_;
};

class TcpComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Attach(server);
    ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
    ASSERT_NE(server.BoundPort(), 0);
  }

  void TearDown() override {
    for (int fd : clients) ::close(fd);
  }

  // Records every event of `component` in `events`; a receive reads once
  // unless the test installs its own `onReceive`.
  void Attach(TLTCPComponent& component) {
    component.OnAccept = [this](TLSocket* socket) {
      accepted.push_back(socket);
      events.push_back("accept");
      if (onAccept) onAccept(socket);
    };
    component.OnReceive = [this](TLSocket* socket) {
      if (onReceive) return onReceive(socket);
      std::string text;
      socket->GetMessage(text);
      RecordReceive(socket, text);
    };
    component.OnDisconnect = [this](TLSocket* socket) {
      EXPECT_FALSE(socket->Connected());
      events.push_back("disconnect");
    };
    component.OnError = [this](const std::string& message, TLSocket*) { events.push_back("error:" + message); };
    component.OnRefuse = [this](const TRefusal& refusal) { events.push_back("refuse:" + RefusalText(refusal)); };
  }

  void RecordReceive(TLSocket* socket, const std::string& text) {
    received.push_back({socket, text});
    events.push_back("receive:" + (text.size() > 64 ? std::to_string(text.size()) + " bytes" : text));
  }

  // Connects a client and waits until the server has accepted it.
  int Connect(int receiveBuffer = 0) {
    int fd = ConnectTo(server.BoundPort(), receiveBuffer);
    EXPECT_GE(fd, 0);
    clients.push_back(fd);
    const size_t before = accepted.size();
    EXPECT_TRUE(WaitUntil([&] { return accepted.size() > before; }));
    return fd;
  }

  void CloseClient(int fd) {
    ::close(fd);
    clients.erase(std::remove(clients.begin(), clients.end(), fd), clients.end());
  }

  // Collects what reaches the client until `bytes` have come, the server
  // closes, or the time is up.
  std::string Read(int fd, size_t bytes, int timeoutMs = 5000) {
    std::string data;
    WaitUntil([&] { return ReadAvailable(fd, data) == 0 || data.size() >= bytes; }, timeoutMs);
    return data;
  }

  // What reaches the client within `ms` milliseconds.
  std::string Drain(int fd, int ms = 100) {
    std::string data;
    WaitUntil([&] { return ReadAvailable(fd, data) == 0; }, ms);
    return data;
  }

  // True when the client sees the server's end of stream within the time.
  bool SeesEndOfStream(int fd) {
    std::string data;
    return WaitUntil([&] { return ReadAvailable(fd, data) == 0; });
  }

  // Appends what the client can read now; returns recv's last result.
  static ssize_t ReadAvailable(int fd, std::string& data) {
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) data.append(buffer, static_cast<size_t>(n));
    return n;
  }

  static void Send(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }

  // Writes `text` through the client without running the event loop, so
  // the server reads none of it meanwhile, then waits until the server's end
  // of its first connection holds it all. Both steps share `ms` milliseconds.
  struct Queued {
    size_t sent = 0;  // bytes the client wrote
    int queued = 0;   // bytes waiting at the server's end
  };
  Queued QueueUnread(int client, const std::string& text, int ms) {
    Queued result;
    QElapsedTimer timer;
    timer.start();
    while (result.sent < text.size() && timer.elapsed() < ms) {
      ssize_t n = ::send(client, text.data() + result.sent, text.size() - result.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0)
        result.sent += static_cast<size_t>(n);
      else
        ::usleep(1000);
    }
    if (result.sent < text.size()) return result;
    while (timer.elapsed() < ms && ::ioctl(accepted[0]->Handle(), SIOCINQ, &result.queued) == 0 &&
           result.queued < static_cast<int>(text.size()))
      ::usleep(1000);
    return result;
  }

  size_t Count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }

  TLTCPComponent server{nullptr};
  std::vector<std::string> events;
  std::vector<TLSocket*> accepted;
  std::vector<std::pair<TLSocket*, std::string>> received;
  std::function<void(TLSocket*)> onAccept;
  std::function<void(TLSocket*)> onReceive;
  std::vector<int> clients;
};

TEST_F(TcpComponentTest, IsAStandaloneComponentWithTheFormSettings) {
  EXPECT_EQ(server.ClassType().ClassName, "TLTCPComponent");
  EXPECT_EQ(server.ClassType().Parent, nullptr);
  EXPECT_TRUE(server.ClassType().Props.empty());
  EXPECT_EQ(server.Port, 1500);
  EXPECT_EQ(server.Host, "localhost");
  EXPECT_EQ(server.Timeout, 0);
  EXPECT_TRUE(server.ReuseAddress);
}

TEST_F(TcpComponentTest, GreetingSentOnAcceptReachesTheFirstClient) {
  onAccept = [this](TLSocket*) { server.SendMessage("Tobrel Ready\r\n"); };
  int client = Connect();
  EXPECT_EQ(Read(client, 14), "Tobrel Ready\r\n");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0]->GetPeerAddress(), "127.0.0.1");
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(server.CurrentClient(), accepted[0]);
}

// Nagle off for prompt notifications; keepalive so that an idle peer that
// vanished fails within about a minute, and no user time-out, which would
// drop a live peer that merely leaves our data unread.
TEST_F(TcpComponentTest, AcceptedConnectionsHaveNagleOffKeepaliveAndNoUserTimeout) {
  struct Option {
    const char* name;
    int level;
    int option;
    int expected;
  };
  const Option options[] = {
      {"TCP_NODELAY", IPPROTO_TCP, TCP_NODELAY, 1},    {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, 1},
      {"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, 30}, {"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, 5},
      {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, 4},    {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, 0},
  };
  Connect();
  for (const Option& o : options) {
    int value = -1;
    socklen_t length = sizeof value;
    ASSERT_EQ(::getsockopt(accepted[0]->Handle(), o.level, o.option, &value, &length), 0) << o.name;
    if (o.expected == 1) {
      EXPECT_NE(value, 0) << o.name;  // a switch: any non-zero value is on
    } else {
      EXPECT_EQ(value, o.expected) << o.name;
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"accept"}));
}

// Every text goes to the earliest connection still listed, whoever sent the
// instruction; when it leaves, the next one in age takes over.
TEST_F(TcpComponentTest, RepliesGoToTheLongestConnectedClient) {
  onAccept = [this](TLSocket*) { server.SendMessage("hello\r\n"); };
  onReceive = [this](TLSocket* socket) {
    std::string text;
    socket->GetMessage(text);
    RecordReceive(socket, text);
    server.SendMessage("re:" + text + "\r\n");
  };
  int a = Connect();
  int b = Connect();
  int c = Connect();
  EXPECT_EQ(server.ClientCount(), 3);
  EXPECT_EQ(Read(a, 21), "hello\r\nhello\r\nhello\r\n");
  EXPECT_EQ(Drain(b), "");
  EXPECT_EQ(Drain(c), "");

  Send(c, "from c");
  EXPECT_EQ(Read(a, 10), "re:from c\r\n");
  EXPECT_EQ(received.back().first, accepted[2]);
  Send(b, "from b");
  EXPECT_EQ(Read(a, 11), "re:from b\r\n");
  EXPECT_EQ(Drain(b), "");
  EXPECT_EQ(Drain(c), "");

  // A newer client leaving does not move the current client.
  CloseClient(b);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(Read(a, 5), "re:\r\n");
  EXPECT_EQ(server.CurrentClient(), accepted[0]);

  // The current client leaving: its own last reply cannot be sent; then the
  // remaining client takes over.
  CloseClient(a);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 2; }));
  EXPECT_EQ(Count("error:Can't send when not connected"), 1u);
  EXPECT_EQ(server.CurrentClient(), accepted[2]);
  Send(c, "again");
  EXPECT_EQ(Read(c, 10), "re:again\r\n");
  EXPECT_EQ(server.ClientCount(), 1);
}

// A text for a given connection reaches that connection alone, also when it
// is not the current client; a closed one takes nothing and says so.
TEST_F(TcpComponentTest, ATextForAGivenConnectionReachesThatConnectionOnly) {
  int a = Connect();
  int b = Connect();
  ASSERT_EQ(server.CurrentClient(), accepted[0]);
  EXPECT_EQ(server.SendMessage("to b\r\n", *accepted[1]), 6);
  EXPECT_EQ(server.SendMessage("to a\r\n", *accepted[0]), 6);
  EXPECT_EQ(Read(b, 6), "to b\r\n");
  EXPECT_EQ(Read(a, 6), "to a\r\n");
  EXPECT_EQ(Drain(b), "");

  int sentAfterClose = -1;
  server.OnDisconnect = [&](TLSocket* socket) {
    events.push_back("disconnect");
    sentAfterClose = server.SendMessage("late\r\n", *socket);
  };
  CloseClient(b);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(sentAfterClose, 0);
  EXPECT_EQ(Count("error:Can't send when not connected"), 1u);
  EXPECT_EQ(Drain(a), "");
}

// A connection that leaves the text protocol is never the current client
// again and no longer counts as connected; texts reach it only when named.
// The current-client place moves off it as it would on its removal, passing
// over every other connection that left the text protocol too.
TEST_F(TcpComponentTest, AConnectionThatLeavesTheTextProtocolIsNeverTheCurrentClient) {
  int a = Connect();
  int b = Connect();
  int c = Connect();
  ASSERT_EQ(server.CurrentClient(), accepted[0]);
  EXPECT_TRUE(accepted[1]->SpeaksText());

  server.LeaveTextProtocol(*accepted[1]);  // not the current client: nothing moves
  EXPECT_FALSE(accepted[1]->SpeaksText());
  EXPECT_EQ(server.CurrentClient(), accepted[0]);

  // The current client leaves: the older b is passed over, the newer c takes the place.
  server.LeaveTextProtocol(*accepted[0]);
  EXPECT_EQ(server.CurrentClient(), accepted[2]);
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(server.SendMessage("to current\r\n"), 12);
  EXPECT_EQ(Read(c, 12), "to current\r\n");
  EXPECT_EQ(server.SendMessage("to b\r\n", *accepted[1]), 6);
  EXPECT_EQ(Read(b, 6), "to b\r\n");

  // With c gone too no connection speaks text: no current client, none
  // connected, and a text for the current client goes nowhere.
  server.LeaveTextProtocol(*accepted[2]);
  EXPECT_EQ(server.CurrentClient(), nullptr);
  EXPECT_FALSE(server.Connected());
  EXPECT_EQ(server.SendMessage("nobody\r\n"), 0);
  EXPECT_EQ(Count("error:No connected socket to send through"), 1u);
  EXPECT_EQ(Drain(a) + Drain(b) + Drain(c), "");

  // A new connection speaks text and takes the free place.
  int d = Connect();
  EXPECT_EQ(server.CurrentClient(), accepted[3]);
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(Drain(d), "");
}

// CloseConnection closes one connection as a failed read would: its peer
// sees the end, OnDisconnect follows and the others stay.
TEST_F(TcpComponentTest, CloseConnectionClosesThatConnectionOnly) {
  int a = Connect();
  int b = Connect();
  server.CloseConnection(*accepted[1]);
  EXPECT_TRUE(SeesEndOfStream(b));
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(server.ClientCount(), 1);
  EXPECT_EQ(server.SendMessage("still\r\n"), 7);
  EXPECT_EQ(Read(a, 7), "still\r\n");
}

TEST_F(TcpComponentTest, ClientCloseGivesAnEmptyReceiveThenDisconnect) {
  int listedAtDisconnect = -1;
  server.OnDisconnect = [&](TLSocket*) {
    listedAtDisconnect = server.ClientCount();
    events.push_back("disconnect");
  };
  int client = Connect();
  Send(client, "last words");
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
  CloseClient(client);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "receive:last words", "receive:", "disconnect"}));
  EXPECT_EQ(listedAtDisconnect, 1);  // removed only after the handler
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_FALSE(server.Connected());
  EXPECT_EQ(server.CurrentClient(), nullptr);
  EXPECT_TRUE(server.Listening());
}

TEST_F(TcpComponentTest, OneReadTakesAtMost262144BytesTheRestComesInTheNextEvent) {
  // Room for the whole text in both buffers, so it is all queued before the first read.
  const int big = 1 << 20;
  onAccept = [&](TLSocket* socket) { ::setsockopt(socket->Handle(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big); };
  int client = Connect();
  ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  const std::string text(262145, 'q');
  const Queued outcome = QueueUnread(client, text, 5000);
  ASSERT_EQ(outcome.sent, text.size());
  ASSERT_EQ(outcome.queued, static_cast<int>(text.size()));

  ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0].second.size(), 262144u);
  EXPECT_EQ(received[1].second, "q");
  EXPECT_EQ(received[0].second + received[1].second, text);
}

// A fresh connection's receive window takes a whole read: an instruction of
// 262,144 bytes written at once is queued in full before the server reads
// (with the system's default window it waits for reads and arrives in pieces).
TEST_F(TcpComponentTest, AFreshConnectionQueuesAWholeReadBeforeTheFirstRead) {
  // The system caps the buffer a program may ask for (net.core.rmem_max).
  long allowed = 0;
  if (FILE* limit = std::fopen("/proc/sys/net/core/rmem_max", "r")) {
    if (std::fscanf(limit, "%ld", &allowed) != 1) allowed = 0;
    std::fclose(limit);
  }
  if (allowed < 2 * 262144) GTEST_SKIP() << "net.core.rmem_max " << allowed << " allows no window of a whole read";
  int client = Connect();
  const int big = 1 << 20;
  ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  const std::string text(262144, 'w');
  const Queued outcome = QueueUnread(client, text, 2000);
  ASSERT_EQ(outcome.sent, text.size());
  EXPECT_EQ(outcome.queued, static_cast<int>(text.size())) << "held back by the receive window";

  ASSERT_TRUE(WaitUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].second.size(), text.size()) << "the instruction came in pieces";
}

TEST_F(TcpComponentTest, ResetByThePeerIsReportedAndEndsTheConnectionWithoutShutdown) {
  int client = Connect();
  linger abort{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  CloseClient(client);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "error:Get error [104]: Connection reset by peer", "receive:",
                                              "disconnect"}));
  EXPECT_EQ(server.ClientCount(), 0);
}

struct ListenFailure {
  const char* name;
  std::function<uint16_t(TLTCPComponent& running)> port;
  const char* address;
  const char* error;
};

TEST_F(TcpComponentTest, ListenFailuresAreReportedAndLeaveNothingOpen) {
  const ListenFailure cases[] = {
      {"port taken", [](TLTCPComponent& running) { return running.BoundPort(); }, "127.0.0.1",
       "Error on bind [98]: Address already in use"},
      {"no IPv4 address", [](TLTCPComponent&) { return uint16_t{0}; }, "localhost",
       "Error on bind [22]: Invalid argument"},
  };
  for (const ListenFailure& c : cases) {
    SCOPED_TRACE(c.name);
    TLTCPComponent other(nullptr);
    std::vector<std::pair<std::string, TLSocket*>> errors;
    other.OnError = [&](const std::string& message, TLSocket* socket) { errors.push_back({message, socket}); };
    const int open = OpenDescriptorCount();
    EXPECT_FALSE(other.Listen(c.port(server), c.address));
    EXPECT_EQ(errors, (std::vector<std::pair<std::string, TLSocket*>>{{c.error, nullptr}}));
    EXPECT_FALSE(other.Listening());
    EXPECT_EQ(other.BoundPort(), 0);
    EXPECT_EQ(OpenDescriptorCount(), open);
  }
  EXPECT_TRUE(server.Listening());
}

// Listening again on the same port right after our side closed a connection
// on it works because the address-reuse option is set before binding.
TEST_F(TcpComponentTest, ListeningAgainDisconnectsFirstAndCanReuseThePort) {
  const uint16_t port = server.BoundPort();
  int client = Connect();
  ASSERT_TRUE(server.Listen(port, "127.0.0.1"));
  EXPECT_EQ(server.BoundPort(), port);
  EXPECT_TRUE(SeesEndOfStream(client));
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"accept"}));
  Connect();
  EXPECT_EQ(server.ClientCount(), 1);
}

TEST_F(TcpComponentTest, ForcedDisconnectClosesEverythingWithoutDisconnectEvents) {
  const uint16_t port = server.BoundPort();
  int a = Connect();
  int b = Connect();
  server.Disconnect(true);
  EXPECT_FALSE(server.Listening());
  EXPECT_FALSE(server.Connected());
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_EQ(server.CurrentClient(), nullptr);
  EXPECT_TRUE(SeesEndOfStream(a));
  EXPECT_TRUE(SeesEndOfStream(b));
  RunFor(50);
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "accept"}));
  EXPECT_EQ(ConnectTo(port), -1);
}

// The endpoint stays listening when a text finds no client (the text is dropped).
TEST_F(TcpComponentTest, SendWithoutAClientIsReportedAndTheServerKeepsListening) {
  EXPECT_EQ(server.SendMessage("click Button1"), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"error:No connected socket to send through"}));
  EXPECT_TRUE(server.Listening());
  onAccept = [this](TLSocket*) { server.SendMessage("Tobrel Ready\r\n"); };
  int client = Connect();
  EXPECT_EQ(Read(client, 14), "Tobrel Ready\r\n");
}

// Texts of many sizes, each recognisable by its number and letter, so that a
// text cut short, lost or out of order shows in the stream.
std::vector<std::string> NumberedTexts(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const size_t body = static_cast<size_t>(i) * 7919 % 90000;
    texts.push_back("<" + std::to_string(i) + ":" + std::string(body, static_cast<char>('a' + i % 26)) + ">");
  }
  return texts;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t;
  return all;
}

// Hands the texts to the server while its client reads nothing; each is
// accepted whole.
void SendAllAccepted(TLTCPComponent& server, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) ASSERT_EQ(server.SendMessage(t), static_cast<int>(t.size()));
}

// Reads from a blocking socket until the peer closes it or `timeoutMs` pass.
std::string ReadToEnd(int fd, int timeoutMs) {
  timeval limit{timeoutMs / 1000, timeoutMs % 1000 * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string data;
  char buffer[65536];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) data.append(buffer, static_cast<size_t>(n));
  return data;
}

constexpr int kSmallWindow = 4096;

// What the system does not take waits in the connection's queue and follows
// when the client reads: every text whole, in order, nothing reported.
TEST_F(TcpComponentTest, TextsTheSystemCannotTakeAtOnceArriveWholeAndInOrder) {
  int client = Connect(kSmallWindow);
  const std::vector<std::string> texts = NumberedTexts(150);
  SendAllAccepted(server, texts);
  EXPECT_GT(accepted[0]->QueuedBytes(), 0u) << "the system took everything; nothing was queued";
  const std::string expected = Joined(texts);
  EXPECT_EQ(Read(client, expected.size(), 30000), expected);
  EXPECT_EQ(Drain(client), "");
  EXPECT_EQ(accepted[0]->QueuedBytes(), 0u);
  EXPECT_EQ(events, (std::vector<std::string>{"accept"}));
}

// The queue holds at most 32 MiB: a text that would pass that is dropped
// whole and reported; a text that still fits is taken.
TEST_F(TcpComponentTest, ATextThatWouldTakeTheQueuePast32MiBIsDroppedWhole) {
  int client = Connect(kSmallWindow);
  TLSocket* socket = accepted[0];
  const size_t chunk = size_t{1} << 20;
  std::vector<std::string> taken;
  for (int i = 0; socket->QueuedBytes() + chunk <= TOutputQueue::kLimit; ++i) {
    taken.push_back(std::string(chunk - 1, static_cast<char>('A' + i % 26)) + "|");
    ASSERT_EQ(server.SendMessage(taken.back()), static_cast<int>(chunk));
  }
  const size_t room = TOutputQueue::kLimit - socket->QueuedBytes();
  EXPECT_EQ(server.SendMessage(std::string(room + 1, '!')), 0);
  taken.push_back(std::string(room, '='));
  EXPECT_EQ(server.SendMessage(taken.back()), static_cast<int>(room));
  EXPECT_EQ(socket->QueuedBytes(), TOutputQueue::kLimit);
  EXPECT_EQ(server.SendMessage("!"), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "error:Send buffer full, try again later",
                                              "error:Send buffer full, try again later"}));

  const std::string expected = Joined(taken);
  const std::string drained = Read(client, expected.size(), 60000);
  EXPECT_EQ(drained.size(), expected.size());
  EXPECT_TRUE(drained == expected) << "the stream differs from the texts taken";
  EXPECT_EQ(server.SendMessage("after"), 5);
  EXPECT_EQ(Read(client, 5), "after");
}

// A connection that ends takes its queue along: nothing of it reaches the
// client that becomes current.
TEST_F(TcpComponentTest, QueuedTextsGoWithTheirConnection) {
  int a = Connect(kSmallWindow);
  int b = Connect();
  SendAllAccepted(server, NumberedTexts(100));
  ASSERT_GT(accepted[0]->QueuedBytes(), 0u);
  linger abort{1, 0};
  ::setsockopt(a, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  CloseClient(a);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(server.CurrentClient(), accepted[1]);
  EXPECT_EQ(server.SendMessage("for b"), 5);
  EXPECT_EQ(Drain(b, 300), "for b");
  const size_t resets = Count("error:Get error [104]: Connection reset by peer") +
                        Count("error:Send error [104]: Connection reset by peer");
  EXPECT_EQ(resets, 1u);
}

// Closing gives the queued texts time to leave: a client that reads gets them
// all, then the end of the stream.
TEST_F(TcpComponentTest, DisconnectWritesTheQueuedTextsFirst) {
  int client = Connect(kSmallWindow);
  const std::vector<std::string> texts = NumberedTexts(100);
  SendAllAccepted(server, texts);
  server.SendMessage("exit");
  ASSERT_GT(accepted[0]->QueuedBytes(), 0u);
  std::string received;
  std::thread reader([&] {
    ::usleep(100000);  // the close is waiting by then
    received = ReadToEnd(client, 10000);
  });
  server.Disconnect(true);
  reader.join();
  EXPECT_TRUE(received == Joined(texts) + "exit") << received.size() << " bytes received";
  EXPECT_EQ(events, (std::vector<std::string>{"accept"}));
  EXPECT_FALSE(server.Listening());
}

// A client that reads nothing holds the close up for a bounded time only.
TEST_F(TcpComponentTest, DisconnectDoesNotWaitForeverForAClientThatDoesNotRead) {
  int client = Connect(kSmallWindow);
  const std::vector<std::string> texts = NumberedTexts(250);
  SendAllAccepted(server, texts);
  QElapsedTimer timer;
  timer.start();
  server.Disconnect(true);
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(server.ClientCount(), 0);
  const std::string received = ReadToEnd(client, 5000);
  EXPECT_LT(received.size(), Joined(texts).size());
  EXPECT_EQ(Joined(texts).compare(0, received.size(), received), 0) << "what arrived is not the texts' start";
}

// A write error closes the connection at once; it leaves the list in an
// event of its own right after, with OnDisconnect.
TEST_F(TcpComponentTest, WriteErrorClosesTheConnectionAndItIsRemovedAfterwards) {
  int client = Connect();
  linger abort{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  CloseClient(client);
  ::usleep(50000);  // the reset reaches the server's socket; no event handled yet
  EXPECT_EQ(server.SendMessage("reply"), 0);
  EXPECT_FALSE(accepted[0]->Connected());
  EXPECT_EQ(server.SendMessage("next"), 0);
  EXPECT_EQ(server.ClientCount(), 1);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "error:Send error [104]: Connection reset by peer",
                                              "error:Can't send when not connected", "disconnect"}));
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_EQ(server.CurrentClient(), nullptr);
}

TEST_F(TcpComponentTest, HandlerThatNeverReadsDoesNotMakeTheLoopSpin) {
  int calls = 0;
  onReceive = [&](TLSocket*) { ++calls; };
  int client = Connect();
  Send(client, "ignored");
  CloseClient(client);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  RunFor(20);
  EXPECT_EQ(calls, 2);  // the data, then the end of stream
  EXPECT_EQ(server.ClientCount(), 0);
}

TEST_F(TcpComponentTest, ExceptionFromAHandlerIsShownAndLaterEventsStillArrive) {
  TApplication app;
  std::vector<std::string> shown;
  app.SetPresenter(std::make_unique<RecordingPresenter>(shown));
  ASSERT_EQ(Application, &app);
  onReceive = [&](TLSocket* socket) {
    std::string text;
    socket->GetMessage(text);
    RecordReceive(socket, text);
    if (text != "fine") throw Exception("bad " + text);
  };
  int a = Connect();
  int b = Connect();
  Send(a, "one");
  ASSERT_TRUE(WaitUntil([&] { return shown.size() == 1; }));
  EXPECT_EQ(shown[0].substr(0, 8), "bad one.");
  Send(a, "fine");
  Send(b, "fine");
  ASSERT_TRUE(WaitUntil([&] { return Count("receive:fine") == 2; }));

  // The handler throws on the empty text of a closed connection too; the
  // disconnect and the removal still follow.
  CloseClient(a);
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(server.ClientCount(), 1);
  EXPECT_EQ(server.CurrentClient(), accepted[1]);
  Send(b, "fine");
  ASSERT_TRUE(WaitUntil([&] { return Count("receive:fine") == 3; }));
}

// The quit path: a handler closes the endpoint and goes on using its socket.
TEST_F(TcpComponentTest, ForcedDisconnectInsideAReceiveKeepsTheHandlersSocketUsable) {
  bool connectedAfter = true;
  std::string address;
  int readAfter = -1;
  bool listedAfter = true;
  onReceive = [&](TLSocket* socket) {
    std::string text;
    socket->GetMessage(text);
    RecordReceive(socket, text);
    server.SendMessage("Tobrel Exiting\r\n");
    server.Disconnect(true);
    connectedAfter = socket->Connected();
    address = socket->GetPeerAddress();
    std::string more;
    readAfter = socket->GetMessage(more);
    listedAfter = server.ClientCount() > 0;
  };
  int a = Connect();
  int b = Connect();
  Send(b, "quit");
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
  EXPECT_FALSE(connectedAfter);
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(readAfter, 0);
  EXPECT_FALSE(listedAfter);
  EXPECT_EQ(Read(a, 16), "Tobrel Exiting\r\n");
  EXPECT_TRUE(SeesEndOfStream(a));
  EXPECT_TRUE(SeesEndOfStream(b));
  RunFor(50);
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "accept", "receive:quit"}));
  EXPECT_FALSE(server.Listening());
}

// A nested event loop inside a handler dispatches other connections' events
// (not the handler's own connection again); a connection that leaves
// meanwhile stays alive until the outer handler returns.
TEST_F(TcpComponentTest, ConnectionClosedInANestedLoopIsReleasedAfterTheOuterHandler) {
  int a = Connect();
  int b = Connect();
  TLSocket* bSocket = accepted[1];
  int countInside = -1;
  bool bConnected = true;
  std::string bAddress;
  onReceive = [&](TLSocket* socket) {
    std::string text;
    socket->GetMessage(text);
    RecordReceive(socket, text);
    if (text != "wait") return;
    Send(a, "more");
    CloseClient(b);
    WaitUntil([&] { return Count("disconnect") == 1; });
    RunFor(20);
    countInside = server.ClientCount();
    bConnected = bSocket->Connected();
    bAddress = bSocket->GetPeerAddress();
  };
  Send(a, "wait");
  ASSERT_TRUE(WaitUntil([&] { return countInside >= 0; }));
  EXPECT_EQ(events, (std::vector<std::string>{"accept", "accept", "receive:wait", "receive:", "disconnect"}));
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 3; }));
  EXPECT_EQ(events.back(), "receive:more");
  EXPECT_EQ(countInside, 1);
  EXPECT_FALSE(bConnected);
  EXPECT_EQ(bAddress, "127.0.0.1");
  EXPECT_EQ(server.CurrentClient(), accepted[0]);
}

// With descriptors exhausted the pending connection is dropped and reported
// once, instead of the accept notification firing for it forever.
TEST_F(TcpComponentTest, AcceptWithoutFreeDescriptorsDropsThatConnectionOnce) {
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  clients.push_back(client);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.BoundPort());
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  {
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    struct Restore {
      rlimit limit;
      ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([&] { return !events.empty(); }));
    RunFor(50);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"error:Error on accept [24]: Too many open files"}));
  EXPECT_TRUE(SeesEndOfStream(client));
  Connect();
  EXPECT_EQ(server.ClientCount(), 1);
}

// At most 256 connections: the next is closed at once, unanswered, and
// leaves the current client and its replies alone; the refusals after the
// first come as one counted line a second later; a place set free is taken
// by the next connection.
TEST_F(TcpComponentTest, ConnectionsBeyond256AreRefusedAtOnceAndCountedOnceASecond) {
  constexpr int kLimit = 256, kMore = 5;
  onAccept = [this](TLSocket*) { server.SendMessage("hello\r\n"); };
  onReceive = [this](TLSocket* socket) {
    std::string text;
    socket->GetMessage(text);
    if (!text.empty()) server.SendMessage("re:" + text);
  };
  std::vector<int> open;
  for (int i = 0; i < kLimit; ++i) open.push_back(Connect());
  ASSERT_EQ(server.ClientCount(), kLimit);
  const std::string greetings = Read(open[0], 7 * kLimit);
  ASSERT_EQ(greetings.size(), 7u * kLimit);
  TLSocket* current = server.CurrentClient();
  events.clear();

  const std::string refusal = "refuse:Connection from IP 127.0.0.1 refused: too many connections (at most 256)";
  for (int i = 0; i <= kMore; ++i) {
    int refused = ConnectTo(server.BoundPort());
    ASSERT_GE(refused, 0);
    clients.push_back(refused);
    EXPECT_TRUE(SeesEndOfStream(refused)) << "refused connection " << i << " stays open";
    std::string data;
    ReadAvailable(refused, data);
    EXPECT_EQ(data, "") << "refused connection " << i << " was sent something";
  }
  EXPECT_TRUE(WaitUntil([&] { return Count(refusal + " (5 more in the last second)") == 1; }, 10000))
      << ::testing::PrintToString(events);
  EXPECT_EQ(events, (std::vector<std::string>{refusal, refusal + " (5 more in the last second)"}));
  EXPECT_EQ(server.ClientCount(), kLimit);
  EXPECT_EQ(server.CurrentClient(), current);
  EXPECT_EQ(Drain(open[0]), "") << "a refusal sent the current client something";

  // The last one asks; the reply goes to the current client, as ever.
  Send(open.back(), "ping");
  EXPECT_EQ(Read(open[0], 9), "re:ping");

  events.clear();
  CloseClient(open.back());
  ASSERT_TRUE(WaitUntil([&] { return Count("disconnect") == 1; }));
  Connect();
  EXPECT_EQ(server.ClientCount(), kLimit);
  EXPECT_EQ(Read(open[0], 7), "hello\r\n");
}

// A refusal counted and not yet logged is logged by the close, before the
// sockets go: every refusal is in a line once the close returns.
TEST_F(TcpComponentTest, DisconnectReportsTheRefusalsStillCounted) {
  for (int i = 0; i < 256; ++i) Connect();
  constexpr int kRefused = 3;
  for (int i = 0; i < kRefused; ++i) {
    int refused = ConnectTo(server.BoundPort());
    clients.push_back(refused);
    ASSERT_TRUE(SeesEndOfStream(refused));
  }
  server.Disconnect(true);
  const std::string prefix = "refuse:Connection from IP 127.0.0.1 refused: too many connections (at most 256)";
  int counted = 0;
  for (const std::string& event : events) {
    if (event == "accept") continue;
    ASSERT_EQ(event.rfind(prefix, 0), 0u) << event;
    int more = 0;
    std::sscanf(event.c_str() + prefix.size(), " (%d more in the last second)", &more);
    counted += more > 0 ? more : 1;  // a count line stands for its count alone
  }
  EXPECT_EQ(counted, kRefused) << ::testing::PrintToString(events);
}

TEST(TcpComponentLifetime, DestructionClosesEverythingWithoutEvents) {
  std::vector<std::string> events;
  auto server = std::make_unique<TLTCPComponent>(nullptr);
  server->OnAccept = [&](TLSocket*) { events.push_back("accept"); };
  server->OnDisconnect = [&](TLSocket*) { events.push_back("disconnect"); };
  server->OnError = [&](const std::string& message, TLSocket*) { events.push_back("error:" + message); };
  ASSERT_TRUE(server->Listen(0, "127.0.0.1"));
  int client = ConnectTo(server->BoundPort());
  ASSERT_TRUE(WaitUntil([&] { return events.size() == 1; }));
  server.reset();
  char byte;
  ASSERT_TRUE(WaitUntil([&] { return ::recv(client, &byte, 1, MSG_DONTWAIT) == 0; }));
  EXPECT_EQ(events, (std::vector<std::string>{"accept"}));
  ::close(client);
}

}  // namespace
