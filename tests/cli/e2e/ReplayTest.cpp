// tobrel-cli --replay against the real server: a session's log replayed into
// a fresh server gives that server the same instructions (one of them over
// several lines, with lines that look like log entries inside), also from a
// log with German stamps; quit only when asked; the log's own pace with the
// progress line on a terminal; a large log read in bounded memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/ReplayLog.h"
#include "harness/Client.h"
#include "harness/Exchange.h"
#include "harness/LogLines.h"
#include "harness/Printable.h"
#include "harness/ProcessMemory.h"
#include "harness/ServerFixture.h"
#include "support/CliProcess.h"
#include "support/PtyCli.h"

namespace cli_e2e {
namespace {

using e2e::Printable;

// Lines inside instructions that look like log entries of the C locale (with
// a date that the session's own stamps never have).
const std::string kFakeEntry = "01/01/99 00:00:01 -> Received: destroy Button1 {}";
const std::string kFakeQuit = "01/01/99 00:00:01 -> Received: quit";

// What a session sent, and the log the server wrote of it.
struct Recorded {
  std::vector<std::string> instructions;  // in order, quit last
  std::string out;                        // what the session was answered, as a script run prints it
  std::string log;
};

class Replay : public e2e::ServerTest {
 protected:
  // A session of tobrel-cli and of a client that sends instructions with line
  // breaks inside, ended by quit.
  void RecordSession(Recorded& recorded) {
    const std::vector<std::string> script = {
        "create TButton {Caption=Go,Left=20,Top=20,Width=80,Height=30}",
        "create TMemo {Left=20,Top=60}",
        "set Button1 Caption=Hi",
        "get Button1 Caption,Left",
        "destroy Nothing",
        "get Form1 Foo",
        "create TCheckBox {Left=20,Top=150}",
        "set CheckBox3 Checked=1",
    };
    std::string text;
    for (const auto& line : script) text += line + "\n";
    const CliResult first = RunCli({}, text);
    ASSERT_EQ(first.exitCode, 0) << first;
    ASSERT_EQ(first.out, "Button1\nMemo2\nOK\nCaption=Hi,Left=20\nCheckBox3\nOK\n** click CheckBox3\n") << first;
    recorded.instructions = script;
    recorded.out = first.out;

    const std::vector<std::string> multiLine = {
        "set Memo2 Lines.CommaText=\"one\r\n" + kFakeEntry + "\"",
        "set Form1 {Caption=x\r\n" + kFakeQuit + "}",
    };
    {
      e2e::Client other;
      ASSERT_TRUE(ConnectFirst(other));
      for (const auto& instruction : multiLine) ASSERT_TRUE(e2e::Exchange(other, instruction, "OK\r\n"));
    }
    recorded.instructions.insert(recorded.instructions.end(), multiLine.begin(), multiLine.end());
    recorded.out += "OK\nOK\n";
    ASSERT_TRUE(Server().WaitForMessageCount("Connection to client is down", 2));

    const CliResult quit = RunCli({}, "quit\n");
    ASSERT_EQ(quit.exitCode, 0) << quit;
    ASSERT_TRUE(Server().WaitForExit());
    recorded.instructions.push_back("quit");
    recorded.log = Server().LogText();
  }

  // The server of the test is replaced by a fresh one.
  void FreshServer() {
    if (Server().IsRunning()) Server().Kill();
    server_ = std::make_unique<e2e::ServerProcess>();
    ASSERT_TRUE(Server().WaitUntilListening());
  }

  // The server's log holds every instruction as received, in order, and the
  // replay's own reader finds exactly those.
  void ExpectReceived(const std::string& log, std::vector<std::string> instructions) {
    std::size_t from = 0;
    for (const auto& instruction : instructions) {
      const std::size_t at = log.find(" -> Received: " + instruction + "\r\n", from);
      ASSERT_NE(at, std::string::npos) << Printable(instruction) << " in " << Printable(log);
      from = at + instruction.size();
    }
    std::vector<std::string> read;
    for (const auto& entry : tobrel::cli::ReadServerLog(log).instructions) read.push_back(entry.text);
    EXPECT_EQ(read, instructions) << Printable(log);
  }
};

// The C log rewritten with German stamps ("22.12.2026 3:19:01"), its
// `midnight`th stamp as the date alone, as a server in de_DE at midnight
// writes it. Stamps with another date (those inside instructions) stay.
std::string WithGermanStamps(const std::string& log, std::size_t midnight) {
  std::string out;
  const std::string date = log.substr(0, 8);  // MM/DD/YY of the first line
  std::size_t stamps = 0;
  for (const std::string& line : e2e::SplitLogLines(log)) {
    if (line.compare(0, 8, date) != 0 || line.size() < 21 || line.compare(17, 4, " -> ") != 0) {
      out += line + "\r\n";
      continue;
    }
    const std::string german = line.substr(3, 2) + "." + line.substr(0, 2) + ".20" + line.substr(6, 2);
    const int hour = std::stoi(line.substr(9, 2));
    const std::string time = " " + std::to_string(hour) + line.substr(11, 6);
    out += german + (++stamps == midnight ? "" : time) + line.substr(17) + "\r\n";
  }
  return out;
}

TEST_F(Replay, SessionReplayedIntoAFreshServer) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(RecordSession(recorded));
  ExpectReceived(recorded.log, recorded.instructions);
  const TempFile log(recorded.log);

  ASSERT_NO_FATAL_FAILURE(FreshServer());
  const CliResult r = RunCli({"--replay", log.Path()}, "", 20s);
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, recorded.out) << r;
  EXPECT_NE(r.err.find("the log shows 3 client connections; their instructions are replayed in the order the "
                       "server received them, all through this one connection"),
            std::string::npos)
      << r;
  EXPECT_NE(r.err.find("CheckBox3 was clicked here"), std::string::npos) << r;
  EXPECT_NE(r.err.find("stopped before instruction 11 (log line "), std::string::npos) << r;
  EXPECT_NE(r.err.find("quit; --with-quit sends it too"), std::string::npos) << r;

  // The fresh server still runs and got every instruction but the quit.
  EXPECT_TRUE(Server().IsRunning());
  std::vector<std::string> sent = recorded.instructions;
  sent.pop_back();
  ASSERT_TRUE(Server().WaitForMessageCount("Connection to client is down", 1));
  ExpectReceived(Server().LogText(), sent);
}

TEST_F(Replay, GermanStampedLogWithQuit) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(RecordSession(recorded));
  const std::string german = WithGermanStamps(recorded.log, 5);
  ASSERT_EQ(german.find(recorded.log.substr(0, 8)), std::string::npos) << Printable(german);
  ASSERT_EQ(e2e::SplitLogLines(german).at(4).find(".20"), 5u) << Printable(german);
  ASSERT_EQ(e2e::SplitLogLines(german).at(4).find(" -> "), 10u) << Printable(german);
  const TempFile log(german);

  ASSERT_NO_FATAL_FAILURE(FreshServer());
  const CliResult r = RunCli({"--replay", log.Path(), "--with-quit"}, "", 20s);
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, recorded.out + "Tobrel Exiting\n** exit\n") << r;
  EXPECT_TRUE(Server().WaitForExit());
  ExpectReceived(Server().LogText(), recorded.instructions);
}

TEST_F(Replay, StopsAtTheGivenInstruction) {
  const std::string log = "12/22/26 03:19:01 -> Server listening\r\n"
                          "12/22/26 03:19:02 -> Received: create TButton {Left=1}\r\n"
                          "12/22/26 03:19:02 -> command: create\r\n"
                          "12/22/26 03:19:02 -> Received: create TLabel {Left=1}\r\n"
                          "12/22/26 03:19:02 -> command: create\r\n";
  const TempFile file(log);
  const CliResult list = RunCli({"--replay", file.Path(), "--list"});
  EXPECT_EQ(list.exitCode, 0) << list;
  EXPECT_EQ(list.out, "1\tline 2\tcreate TButton {Left=1}\n2\tline 4\tcreate TLabel {Left=1}\n") << list;

  const CliResult fromInput = RunCli({"--replay", "-", "--list"}, log);
  EXPECT_EQ(fromInput.exitCode, 0) << fromInput;
  EXPECT_EQ(fromInput.out, list.out) << fromInput;

  const CliResult r = RunCli({"--replay", file.Path(), "--stop-at", "2"});
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\n") << r;
}

// A log of `bytes` or a little more: blocks of a create, an instruction over
// several lines with a line inside that looks like an entry, a click and a
// get, and now and then an instruction of 200,000 bytes. Written as it is
// made; returns how many instructions it holds.
std::size_t WriteLargeLog(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  auto at = [&](const std::string& message) { out << "12/22/26 03:19:01 -> " << message << "\r\n"; };
  at("Server listening");
  at("Connection to client with IP 127.0.0.1 is up");
  const std::string listing = "Component Properties: " + std::string(2'000, 'p');
  const std::string caption(200'000, 'c');
  std::size_t instructions = 0;
  for (std::size_t block = 0; static_cast<std::size_t>(out.tellp()) < bytes; ++block) {
    const std::string n = std::to_string(block);
    at("Received: create TButton {Caption=b" + n + ",Left=1}");
    at("command: create");
    at("create: TButton");
    at(listing);
    at("properties: Caption=b" + n + ",Left=1");
    const std::string lines = "Lines.CommaText=\"one\r\n" + kFakeEntry + "\"";
    at("Received: set Memo1 " + lines);
    at("command: set");
    at("set: Memo1");
    at("properties: " + lines);
    at("Clicked on Button" + n);
    at("Received: get Form1 Left");
    at("command: get");
    at("sl[i] Left=682");
    instructions += 3;
    if (block % 100 == 0) {
      at("Received: set Button1 Caption=" + caption);
      at("command: set");
      at("properties[0]: Caption=" + caption);
      ++instructions;
    }
  }
  return instructions;
}

// tobrel-cli run to its end with its output counted, not kept.
struct Measured {
  int status = -1;
  std::size_t outputLines = 0;
  long maxResidentKiB = 0;
};

Measured RunCounted(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<std::string> all = {CliBinary()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  Measured measured;
  char chunk[1 << 16];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
    measured.outputLines += static_cast<std::size_t>(std::count(chunk, chunk + n, '\n'));
  }
  ::close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) measured.status = WEXITSTATUS(status);
  measured.maxResidentKiB = usage.ru_maxrss;
  return measured;
}

// The log is read as it goes: a listing of a 64 MiB log, and a replay that
// reads all of it for its plan, each hold a few MiB at most (bound: 32 MiB;
// a reader that holds the log takes several times its size).
TEST_F(Replay, ALargeLogIsReadInBoundedMemory) {
  constexpr std::size_t kLogBytes = 64u << 20;
  constexpr long kMaxResidentKiB = 32 * 1024;
  const TempFile file("");
  const std::size_t instructions = WriteLargeLog(file.Path(), kLogBytes);

  const Measured list = RunCounted({"--replay", file.Path(), "--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.outputLines, instructions);
  // Only the first instruction is sent, after the whole log was read once.
  const Measured replay = RunCounted({"--replay", file.Path(), "--stop-at", "2"});
  EXPECT_EQ(replay.status, 0);
  EXPECT_EQ(replay.outputLines, 1u);
  std::cout << "[figures] log of " << instructions << " instructions, " << (kLogBytes >> 20)
            << " MiB: peak resident " << list.maxResidentKiB << " KiB listing it, " << replay.maxResidentKiB
            << " KiB replaying\n";
  if (!e2e::kAddressSanitizer) {
    EXPECT_LE(list.maxResidentKiB, kMaxResidentKiB);
    EXPECT_LE(replay.maxResidentKiB, kMaxResidentKiB);
  }
}

TEST_F(Replay, LogPaceWithAProgressLineOnATerminal) {
  // Two instructions two seconds apart by their stamps.
  const TempFile log("12/22/26 03:19:01 -> Server listening\r\n"
                     "12/22/26 03:19:01 -> Received: create TButton {Left=1}\r\n"
                     "12/22/26 03:19:01 -> command: create\r\n"
                     "12/22/26 03:19:03 -> Received: get Button1 Left\r\n"
                     "12/22/26 03:19:03 -> command: get\r\n");
  const auto start = std::chrono::steady_clock::now();
  PtyCli cli({"--replay", log.Path(), "--pace", "log"});
  ASSERT_TRUE(cli.WaitFor("Button1\r\n"));
  ASSERT_TRUE(cli.WaitFor("replay: instruction 2 of 2 (log line 4) in "));
  ASSERT_TRUE(cli.WaitFor("Left=1\r\n"));
  const CliResult r = cli.Finish();
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s) << r;
}

TEST_F(Replay, EndsAtOnceWhenAnotherClientTakesTheReplies) {
  e2e::Client first;
  ASSERT_TRUE(ConnectFirst(first));
  const TempFile log("12/22/26 03:19:01 -> Server listening\r\n"
                     "12/22/26 03:19:02 -> Received: create TButton {Left=1}\r\n"
                     "12/22/26 03:19:02 -> command: create\r\n"
                     "12/22/26 03:19:02 -> Received: create TLabel {Left=1}\r\n"
                     "12/22/26 03:19:02 -> command: create\r\n");
  const CliResult r = RunCli({"--replay", log.Path(), "--timeout", "300"});
  EXPECT_EQ(r.exitCode, 5) << r;
  EXPECT_NE(r.err.find("tobrel-cli: instruction 1 (log line 2): no reply within 300 ms"), std::string::npos) << r;
  EXPECT_NE(r.err.find("no greeting came either"), std::string::npos) << r;
  EXPECT_EQ(e2e::CountOf(Server().Messages(), "Received: create TLabel {Left=1}"), 0u);
}

// A text client, a JSON-lines client after it and a text client again: the
// replay speaks JSON lines on a connection of its own for the second.
TEST_F(Replay, JsonLinesSessionReplayedIntoAFreshServer) {
  const CliResult text = RunCli({}, "create TButton {Left=1}\n");
  ASSERT_EQ(text.exitCode, 0) << text;
  const std::vector<std::string> requests = {
      R"({"id":1,"op":"set","name":"Button1","props":{"Caption":"a = {b} \"c\""}})",
      R"({"id":"x","op":"get","name":"Button1","props":["Caption"]})",
      R"({"id":2,"op":"destroy","name":"Nobody"})",
      R"({"op":)",
      R"({"id":3,"op":"create","class":"TLabel","props":{"Left":5}})",
  };
  std::string script;
  for (const auto& request : requests) script += (request.ends_with(":") ? "!" : "") + request + "\n";
  const CliResult json = RunCli({"--json"}, script);
  ASSERT_EQ(json.exitCode, 8) << json;  // the error replies to the destroy and the invalid line
  const CliResult after = RunCli({}, "get Label2 Left\nquit\n");
  ASSERT_EQ(after.exitCode, 0) << after;
  ASSERT_TRUE(Server().WaitForExit());

  std::vector<std::string> received = {"create TButton {Left=1}", "tobrel protocol json"};
  received.insert(received.end(), requests.begin(), requests.end());
  received.push_back("get Label2 Left");
  received.push_back("quit");
  ExpectReceived(Server().LogText(), received);
  const TempFile log(Server().LogText());

  const CliResult list = RunCli({"--replay", log.Path(), "--list"});
  EXPECT_EQ(list.exitCode, 0) << list;
  // Numbered, with the log's line, each text on one line (a backslash doubled).
  std::vector<std::string> listed;
  for (std::size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = list.out.substr(at, end - at);
    EXPECT_TRUE(line.starts_with(std::to_string(listed.size() + 1) + "\tline ")) << line;
    listed.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
  }
  std::vector<std::string> expected(received.begin(), received.end() - 1);  // not the quit
  for (auto& text : expected) {
    for (std::size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 2) text.insert(at, "\\");
  }
  EXPECT_EQ(listed, expected) << list;

  ASSERT_NO_FATAL_FAILURE(FreshServer());
  const CliResult r = RunCli({"--replay", log.Path()}, "", 20s);
  EXPECT_EQ(r.exitCode, 0) << r;  // an error the log's session was answered is no failure of the replay
  EXPECT_EQ(r.out, text.out + json.out + "Left=5\n") << r;
  EXPECT_NE(r.err.find("1 of them in JSON lines; each JSON-lines connection is replayed through a connection of its "
                       "own"),
            std::string::npos)
      << r;
  received.pop_back();
  ASSERT_TRUE(Server().WaitForMessageCount("Connection to client is down", 2));
  ExpectReceived(Server().LogText(), received);
}

TEST(ReplayErrors, TwoJsonLinesConnectionsAtOnceAreRefused) {
  const TempFile log("12/22/26 03:19:01 -> Server listening\r\n"
                     "12/22/26 03:19:02 -> Connection to client with IP 127.0.0.1 is up\r\n"
                     "12/22/26 03:19:02 -> Received: tobrel protocol json\r\n"
                     "12/22/26 03:19:02 -> Connection to client with IP 127.0.0.1 speaks JSON lines\r\n"
                     "12/22/26 03:19:02 -> Connection to client with IP 127.0.0.1 is up\r\n"
                     "12/22/26 03:19:02 -> Received: tobrel protocol json\r\n"
                     "12/22/26 03:19:02 -> Connection to client with IP 127.0.0.1 speaks JSON lines\r\n"
                     "12/22/26 03:19:03 -> Received: {\"id\":1,\"op\":\"list\"}\r\n"
                     "12/22/26 03:19:03 -> command: list\r\n");
  const CliResult r = RunCli({"--replay", log.Path()});
  EXPECT_EQ(r.exitCode, 6) << r;
  EXPECT_NE(r.err.find("tobrel-cli: log line 6: a JSON-lines connection opted in while another one may still have "
                       "been connected"),
            std::string::npos)
      << r;
}

TEST(ReplayErrors, ALogThatCannotBeReadOrIsNone) {
  const CliResult missing = RunCli({"--replay", "/nonexistent/tobrel.log"});
  EXPECT_EQ(missing.exitCode, 6) << missing;
  EXPECT_NE(missing.err.find("cannot open log /nonexistent/tobrel.log"), std::string::npos) << missing;

  const TempFile script("create TButton {Left=1}\n");
  const CliResult notALog = RunCli({"--replay", script.Path()});
  EXPECT_EQ(notALog.exitCode, 6) << notALog;
  EXPECT_NE(notALog.err.find("not a server's log"), std::string::npos) << notALog;
}

}  // namespace
}  // namespace cli_e2e
