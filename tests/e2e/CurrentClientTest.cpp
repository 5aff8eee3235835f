// Several clients at once: every text goes to the client connected earliest
// among those still connected.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "harness/ServerFixture.h"

namespace e2e {
namespace {

const std::string kUnsupported = "Unsupported command\r\n";
const std::string kUp = "Connection to client with IP 127.0.0.1 is up";
const std::string kDown = "Connection to client is down";

class CurrentClient : public ServerTest {
 protected:
  // Connects the clients in order; every greeting goes to the first.
  void ConnectAll(Client* const* clients, std::size_t count) {
    ASSERT_TRUE(ConnectFirst(*clients[0]));
    for (std::size_t i = 1; i < count; ++i) {
      ASSERT_TRUE(clients[i]->Connect());
      // The "is up" line is the same for every client, so only its count shows that this one has
      // been accepted: with i = 1, two lines are due. Waiting here, before the next client
      // connects, fixes the order of age the tests rely on.
      ASSERT_TRUE(Server().WaitForMessageCount(kUp, i + 1));
      // Taking the greeting off the first client's stream now leaves only later replies for the
      // tests to read.
      ASSERT_TRUE(clients[0]->ExpectBytes(kGreeting)) << "greeting of client " << i + 1;
    }
  }

  // `downCountAfter` is the number of "is down" lines in the whole log, not one for this client,
  // so a test's second call passes 2. Without the wait, an instruction sent next could be handled
  // while the closed client still counts as connected.
  void Disconnect(Client& client, std::size_t downCountAfter) {
    client.Close();
    ASSERT_TRUE(Server().WaitForMessageCount(kDown, downCountAfter));
  }

  Client first, second, third;
};

TEST_F(CurrentClient, SecondClientsGreetingGoesToTheFirst) {
  Client* clients[] = {&first, &second};
  ConnectAll(clients, 2);
  // `ConnectAll` has already read both greetings from the first client, so silence on both sides
  // shows that no extra copy was sent.
  EXPECT_TRUE(second.ExpectSilence());
  EXPECT_TRUE(first.ExpectSilence());
}

TEST_F(CurrentClient, RepliesToTheSecondGoToTheFirst) {
  Client* clients[] = {&first, &second};
  ConnectAll(clients, 2);
  ASSERT_TRUE(second.Send("Foo a b"));
  EXPECT_TRUE(first.ExpectBytes(kUnsupported));
  EXPECT_TRUE(second.ExpectSilence());
}

TEST_F(CurrentClient, SecondBecomesCurrentWhenTheFirstLeaves) {
  Client* clients[] = {&first, &second};
  ConnectAll(clients, 2);
  Disconnect(first, 1);
  ASSERT_TRUE(second.Send("Foo a b"));
  EXPECT_TRUE(second.ExpectBytes(kUnsupported));
}

TEST_F(CurrentClient, NextOldestBecomesCurrentNotTheNewest) {
  Client* clients[] = {&first, &second, &third};
  ConnectAll(clients, 3);
  Disconnect(first, 1);
  // The third client sends so that sender and expected receiver differ: a reply to the sender or
  // to the newest client would fail here.
  ASSERT_TRUE(third.Send("Foo a b"));
  EXPECT_TRUE(second.ExpectBytes(kUnsupported));
  EXPECT_TRUE(third.ExpectSilence());

  Disconnect(second, 2);
  ASSERT_TRUE(third.Send("Foo a b"));
  EXPECT_TRUE(third.ExpectBytes(kUnsupported));
}

TEST_F(CurrentClient, FirstStaysCurrentWhenAYoungerOneLeaves) {
  Client* clients[] = {&first, &second, &third};
  ConnectAll(clients, 3);
  Disconnect(second, 1);
  ASSERT_TRUE(third.Send("Foo a b"));
  EXPECT_TRUE(first.ExpectBytes(kUnsupported));
  EXPECT_TRUE(third.ExpectSilence());
}

TEST_F(CurrentClient, QuitFromTheSecondTellsOnlyTheFirstAndClosesBoth) {
  Client* clients[] = {&first, &second};
  ConnectAll(clients, 2);
  ASSERT_TRUE(second.Send("quit"));

  // The two texts are expected in this order, and the second has no line end.
  EXPECT_TRUE(first.ExpectBytes("Tobrel Exiting\r\n"));
  EXPECT_TRUE(first.ExpectBytes("exit"));
  EXPECT_TRUE(first.ExpectClosed());
  EXPECT_TRUE(second.ExpectClosed());

  auto status = Server().WaitForExit();
  // `status` is empty if the server did not exit in time, so it is checked before being
  // dereferenced.
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << *status;
}

}  // namespace
}  // namespace e2e
