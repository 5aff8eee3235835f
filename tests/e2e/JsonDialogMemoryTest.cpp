// Dialogs opened and left by their connections on the real server under
// X11, one connection after another, as a client looping over dialogs does:
// the server's memory stays where it was, whatever the number of dialogs.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/JsonServerTest.h"
#include "harness/ProcessMemory.h"

namespace e2e {
namespace {

class JsonDialogMemory : public JsonServerTest {
 protected:
  // A connection that opts in, opens a message box and goes, which closes
  // the box unanswered.
  ::testing::AssertionResult OpenAndLeave() {
    Client client;
    if (auto connected = client.Connect(); !connected) return connected;
    if (auto sent = client.Send("tobrel protocol json\n"); !sent) return sent;
    for (std::string line = client.ReadLine(); !line.starts_with(R"({"protocol")"); line = client.ReadLine())
      if (line.empty()) return ::testing::AssertionFailure() << "no JSON greeting";
    if (auto sent = client.Send(R"({"id":1,"op":"dialog","kind":"message","text":"hi"})" "\n"); !sent) return sent;
    if (const std::string reply = client.ReadLine(); !reply.starts_with(R"({"id":1,"ok":{"dialog":)"))
      return ::testing::AssertionFailure() << "the reply was " << reply;
    return ::testing::AssertionSuccess();
  }
};

// Each message box painted left 1.9 kB in Qt's pixmap cache (its OK
// button's icon, made anew for each box), up to some 20 MB: 1,000 boxes
// grew the server by 1.9 MB. Now they may add at most 0.5 kB each, a loose
// bound for what the allocator keeps. Skipped under AddressSanitizer, whose
// quarantine holds freed memory.
TEST_F(JsonDialogMemory, MessageBoxesOpenedAndLeftDoNotGrowTheServer) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer keeps freed memory";
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(OpenAndLeave()) << "warming up, box " << i + 1;
  const std::size_t before = ResidentBytes(Server().Pid());
  constexpr int kBoxes = 1000;
  for (int i = 0; i < kBoxes; ++i) ASSERT_TRUE(OpenAndLeave()) << "box " << i + 1;
  const std::size_t after = ResidentBytes(Server().Pid());
  EXPECT_LT(after, before + kBoxes * 512) << "the server grew by " << (after - before) << " bytes";
}

}  // namespace
}  // namespace e2e
