// tobrel-cli --json against the real server: a script's requests answered in
// order with their ids, invalid lines refused before sending, error replies
// and their exit status, the prompt; and against stand-in servers: the refusal
// of one without the mode, an answer it does not know, events around a reply
// and a reply that does not come.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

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

// A stand-in server that greets, answers the opt-in line with `answer` and
// the first request after it with `reply`, then reads until the client goes.
class FakeServer {
 public:
  FakeServer(std::string answer, std::string reply) : answer_(std::move(answer)), reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(fd_, 1), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    thread_.join();
    ::close(fd_);
  }
  std::string Port() const { return std::to_string(port_); }

 private:
  void Serve() {
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    std::string received;
    char buffer[256];
    // Reads up to the given count of line ends in all.
    auto readLines = [&](std::size_t lines) {
      while (static_cast<std::size_t>(std::count(received.begin(), received.end(), '\n')) < lines) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) return;
        received.append(buffer, static_cast<std::size_t>(n));
      }
    };
    auto write = [&](const std::string& bytes) {
      EXPECT_EQ(::write(client, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    write("Tobrel Ready\r\n");
    readLines(1);
    write(answer_);
    readLines(2);
    if (!reply_.empty()) write(reply_);
    while (::read(client, buffer, sizeof buffer) > 0) {
    }
    ::close(client);
  }

  std::string answer_;
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

struct FakeCase {
  const char* label;
  std::string answer;
  std::string reply;
  int exitCode;
  std::string out;
  std::string errPart;
};

class AgainstAFakeServer : public ::testing::TestWithParam<FakeCase> {};

TEST_P(AgainstAFakeServer, TheAnswerToTheOptInDecides) {
  const FakeCase& c = GetParam();
  FakeServer server(c.answer, c.reply);
  const CliResult r = RunCli({"--json", "--port", server.Port(), "--timeout", "2000"}, R"({"op":"list"})" "\n");
  EXPECT_EQ(r.exitCode, c.exitCode) << r;
  EXPECT_EQ(r.out, c.out) << r;
  EXPECT_TRUE(Contains(r.err, c.errPart)) << r;
}

const std::string kGreeting = R"({"protocol":"json","version":1,"server":"9","features":[]})" "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AgainstAFakeServer,
    ::testing::Values(
        FakeCase{"OlderServer", "Unsupported command\r\n", "", 7, "",
                 "tobrel-cli: the server does not speak JSON lines: it answered 'Unsupported command'"},
        FakeCase{"OtherAnswer", R"({"protocol":"json","version":2})" "\n", "", 7, "",
                 "with a line that is not its JSON greeting: {\"protocol\":\"json\",\"version\":2}"},
        // A click text without line end before the greeting; events around
        // the reply, the last one after it taken in before the end.
        FakeCase{"EventsAroundTheReply", "click Button1" + kGreeting,
                 R"({"event":"click","name":"Button1"})" "\n" R"({"id":1,"ok":{"widgets":[]}})" "\n"
                 R"({"event":"change","name":"Edit1","prop":"Text","value":"a"})" "\n",
                 0,
                 R"(** {"event":"click","name":"Button1"})" "\n" R"({"id":1,"ok":{"widgets":[]}})" "\n"
                 R"(** {"event":"change","name":"Edit1","prop":"Text","value":"a"})" "\n",
                 ""},
        FakeCase{"NoReply", kGreeting, "", 5, "", "tobrel-cli: no reply within 2000 ms"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace cli_e2e
