// tobrel-cli --json against the real server: a script's requests answered in
// order with their ids, invalid lines refused before sending, error replies
// and their exit status; and against a server without the mode, a refusal.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "support/CliProcess.h"
#include "support/PtyCli.h"

namespace cli_e2e {
namespace {

using e2e::Printable;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class JsonScript : public e2e::ServerTest {};

TEST_F(JsonScript, SendsEachRequestAndPrintsItsReplyInOrder) {
  TempFile script(
      "# requests, most without an id of their own\n"
      R"({"op":"create","class":"TButton","props":{"Caption":"a = {b}","Left":20,"Top":20}})" "\n"
      R"({"op":"set","name":"Button1","props":{"Caption":"say \"hi\""}})" "\n"
      R"({"id":"mine","op":"get","name":"Button1","props":["Caption","Left"]})" "\n"
      "\n"
      R"({"op":"destroy","name":"Button1"})" "\n"
      R"({"op":"list"})" "\n");
  const CliResult r = RunCli({"--json", "-f", script.Path()});
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out,
            R"({"id":1,"ok":{"name":"Button1"}})" "\n"
            R"({"id":2,"ok":{}})" "\n"
            R"({"id":"mine","ok":{"Caption":"say \"hi\"","Left":20}})" "\n"
            R"({"id":3,"ok":{}})" "\n"
            R"({"id":4,"ok":{"widgets":[]}})" "\n")
      << r;
  EXPECT_EQ(r.err, "") << r;
  // The server took every line as it was sent, the added ids in front.
  const std::string log = Server().LogText();
  EXPECT_TRUE(Contains(log, "speaks JSON lines")) << Printable(log);
  EXPECT_TRUE(Contains(log, R"(Received: {"id":2,"op":"set","name":"Button1","props":{"Caption":"say \"hi\""}})"))
      << Printable(log);
}

TEST_F(JsonScript, RefusesInvalidLinesBeforeSendingAndReportsErrorReplies) {
  // Standard input, not a file; the refused line costs no id.
  const CliResult r = RunCli({"--json"},
                             "create TButton {Left=1}\n"
                             R"({"op":"destroy","name":"Nobody"})" "\n"
                             "!{\"op\":\n"
                             R"({"op":"list"})" "\n");
  EXPECT_EQ(r.exitCode, 6) << r;  // a line not sent outweighs an error reply
  EXPECT_TRUE(r.out.starts_with("-- line 1 not sent: not valid JSON at byte 1: expected a value\n")) << r;
  EXPECT_TRUE(Contains(r.out, R"({"id":1,"error":{"code":"UnknownWidget",)")) << r;
  EXPECT_TRUE(Contains(r.out, R"({"id":null,"error":{"code":"InvalidJson",)")) << r;
  EXPECT_TRUE(Contains(r.out, R"({"id":2,"ok":{"widgets":[]}})" "\n")) << r;
  EXPECT_TRUE(Contains(r.err, "tobrel-cli: 1 line was not sent")) << r;
  EXPECT_FALSE(Contains(Server().LogText(), "create TButton")) << Printable(Server().LogText());

  const CliResult errors = RunCli({"--json"}, R"({"op":"destroy","name":"Nobody"})" "\n" R"({"op":"list"})" "\n");
  EXPECT_EQ(errors.exitCode, 8) << errors;
  EXPECT_TRUE(Contains(errors.err, "tobrel-cli: 1 reply was an error")) << errors;
}

TEST_F(JsonScript, QuitEndsTheScriptWhenTheServerCloses) {
  const CliResult r = RunCli({"--json"}, R"({"id":"bye","op":"quit"})" "\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_TRUE(r.out.starts_with(R"({"id":"bye","ok":{}})" "\n")) << r;
  EXPECT_TRUE(Server().WaitForExit().has_value());
}

class JsonPrompt : public e2e::ServerTest {};

TEST_F(JsonPrompt, ShowsTheGreetingRepliesAndRemarksAndEndsAtQuit) {
  PtyCli cli({"--json"});
  ASSERT_TRUE(cli.WaitFor(R"(<- {"protocol":"json","version":1,)"));
  ASSERT_TRUE(cli.WaitFor("json> "));
  cli.Type(R"({"op":"create","class":"TButton","props":{"Caption":"x=y"}})" "\r");
  ASSERT_TRUE(cli.WaitFor(R"(<- {"id":1,"ok":{"name":"Button1"}})" "\r\n"));
  cli.Type("get Button1 Caption\r");
  ASSERT_TRUE(cli.WaitFor("-- not sent: not valid JSON at byte 1: expected a value\r\n"));
  ASSERT_TRUE(cli.WaitFor("-- (a line that begins with ! is sent as it is, without the !)\r\n"));
  cli.Type(R"({"op":"get","name":"Button1","props":["Caption"]})" "\r");
  ASSERT_TRUE(cli.WaitFor(R"(<- {"id":2,"ok":{"Caption":"x=y"}})" "\r\n"));
  cli.Type(R"({"op":"quit"})" "\r");
  ASSERT_TRUE(cli.WaitFor(R"(<- {"id":3,"ok":{}})" "\r\n"));
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
  // The text greeting that came first was skipped.
  EXPECT_EQ(cli.Output().find("Tobrel Ready"), std::string::npos) << Printable(cli.Output());
}

// A server without the JSON mode: it greets its current client and answers
// the three words "Unsupported command".
class OlderServer {
 public:
  OlderServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(fd_, 1), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      const std::string greeting = "Hello, client\r\n";
      EXPECT_EQ(::write(client, greeting.data(), greeting.size()), static_cast<ssize_t>(greeting.size()));
      std::string received;
      char buffer[256];
      while (received.find('\n') == std::string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string reply = "Unsupported command\r\n";
      EXPECT_EQ(::write(client, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
      while (::read(client, buffer, sizeof buffer) > 0) {
      }
      ::close(client);
    });
  }
  ~OlderServer() {
    thread_.join();
    ::close(fd_);
  }
  std::string Port() const { return std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(JsonWithOlderServer, IsRefusedWithStatus7BeforeAnyRequest) {
  OlderServer server;
  const CliResult r = RunCli({"--json", "--port", server.Port()}, R"({"op":"list"})" "\n");
  EXPECT_EQ(r.exitCode, 7) << r;
  EXPECT_TRUE(Contains(r.err, "tobrel-cli: the server does not speak JSON lines: it answered 'Unsupported command'"))
      << r;
  EXPECT_EQ(r.out, "") << r;
}

}  // namespace
}  // namespace cli_e2e
