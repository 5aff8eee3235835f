// The command line: defaults, every option in its spellings, and the errors
// that name what is wrong.

#include "cli/Options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Errors.h"

namespace tobrel::cli {
namespace {

using namespace std::chrono_literals;

// ParseOptions expects the program's name as the first element, as in argv, so it is put in front
// here and the cases list options alone.
Options Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tobrel-cli");
  return ParseOptions(args);
}

TEST(Options, Defaults) {
  const Options o = Parse({});
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, 1500);
  EXPECT_FALSE(o.scriptFile);
  EXPECT_EQ(o.replyTimeout, 5000ms);
  EXPECT_EQ(o.quietTime, 300ms);
  EXPECT_EQ(o.events, 0u);
  // No value rather than zero, so that an option left out can be told from one given; the script
  // file, the replay file and the stop position are unset in the same way.
  EXPECT_FALSE(o.eventsTimeout);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  EXPECT_FALSE(o.replayFile);
  EXPECT_FALSE(o.stopAt);
  EXPECT_FALSE(o.withQuit);
  EXPECT_EQ(o.pace, Pace::kAnswers);
  EXPECT_FALSE(o.list);
  EXPECT_FALSE(o.check);
}

TEST(Options, CheckSwitch) {
  EXPECT_EQ(Parse({"--check"}).check, true);
  EXPECT_EQ(Parse({"--no-check"}).check, false);
  // Of two contradicting switches the later one wins.
  EXPECT_EQ(Parse({"--no-check", "--check"}).check, true);
}

TEST(Options, EveryOptionInItsSpellings) {
  // A value may follow as the next argument, after "=" on a long option, or directly on a short
  // one: "-t250" is 250 milliseconds.
  const Options o = Parse({"-f", "s.txt", "--host=example", "--port", "1501", "-t250", "--quiet-time", "40",
                           "-e", "2", "--events-timeout=9000"});
  EXPECT_EQ(o.scriptFile, "s.txt");
  EXPECT_EQ(o.host, "example");
  EXPECT_EQ(o.port, 1501);
  EXPECT_EQ(o.replyTimeout, 250ms);
  EXPECT_EQ(o.quietTime, 40ms);
  EXPECT_EQ(o.events, 2u);
  EXPECT_EQ(o.eventsTimeout, 9000ms);

  // A lone "-" is taken as the value of --file and not as the start of another option.
  EXPECT_EQ(Parse({"--file", "-"}).scriptFile, "-");
  EXPECT_EQ(Parse({"-fx.txt"}).scriptFile, "x.txt");
  // Zero is a valid timeout, unlike a port or a stop position of zero.
  EXPECT_EQ(Parse({"--events=3", "--timeout", "0"}).events, 3u);
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_TRUE(Parse({"--json", "-f", "requests.jsonl"}).json);
  EXPECT_FALSE(Parse({}).json);
}

TEST(Options, ReplayOptions) {
  const Options o = Parse({"--replay", "tobrel.log", "--stop-at=7", "--with-quit", "--pace", "log", "--list"});
  EXPECT_EQ(o.replayFile, "tobrel.log");
  EXPECT_EQ(o.stopAt, 7u);
  EXPECT_TRUE(o.withQuit);
  EXPECT_EQ(o.pace, Pace::kLog);
  EXPECT_TRUE(o.list);
  EXPECT_EQ(Parse({"--replay=-", "--pace=answers"}).pace, Pace::kAnswers);
  // Waiting for events may be combined with a replay, though a script file may not.
  EXPECT_EQ(Parse({"--replay", "x", "-e", "1"}).events, 1u);
}

// Arguments that must be refused, with a piece of the message that names the problem. Only that
// piece is looked for, so the rest of the wording can change freely.
struct BadCase {
  const char* label;
  std::vector<std::string> args;
  std::string messagePart;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsAUsageErrorNamingTheProblem) {
  try {
    // Must throw. An exception other than CliError is not caught below and fails the test through
    // GoogleTest.
    Parse(GetParam().args);
    FAIL() << "accepted";
  } catch (const CliError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kUsage);
    EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
  }
}

// The two port cases meet different limits: 65536 fails the number's own range from 0 to 65535,
// while 0 lies inside it and is refused by the rule that a port starts at 1. In "-t -5" the second
// word is taken as the value of -t, so the complaint is about the number and not about an unknown
// option. The options that need --replay are each given alone, so nothing else can cause the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{"UnknownLong", {"--colour"}, "unknown option '--colour'"},
                      BadCase{"UnknownShort", {"-x"}, "unknown option '-x'"},
                      BadCase{"MissingValue", {"--port"}, "--port needs a value"},
                      BadCase{"PortZero", {"--port", "0"}, "port from 1 to 65535"},
                      BadCase{"PortTooBig", {"--port", "65536"}, "from 0 to 65535"},
                      BadCase{"NegativeTimeout", {"-t", "-5"}, "whole number"},
                      BadCase{"NotANumber", {"--quiet-time", "1s"}, "not '1s'"},
                      BadCase{"EmptyHost", {"--host="}, "needs a host"},
                      BadCase{"StrayArgument", {"script.txt"}, "unexpected argument 'script.txt'"},
                      BadCase{"ReplayAndScript", {"--replay", "a.log", "-f", "s"}, "do not go together"},
                      BadCase{"StopAtZero", {"--replay", "a.log", "--stop-at", "0"}, "counted from 1"},
                      BadCase{"UnknownPace", {"--replay", "a.log", "--pace", "fast"}, "'answers' or 'log'"},
                      BadCase{"StopAtWithoutReplay", {"--stop-at", "3"}, "--stop-at needs --replay"},
                      BadCase{"WithQuitWithoutReplay", {"--with-quit"}, "--with-quit needs --replay"},
                      BadCase{"PaceWithoutReplay", {"--pace", "log"}, "--pace needs --replay"},
                      BadCase{"ListWithoutReplay", {"--list"}, "--list needs --replay"},
                      BadCase{"CheckWithReplay", {"--replay", "a.log", "--check"}, "do not go with --replay"},
                      BadCase{"SwitchWithAValue", {"--check=yes"}, "--check takes no value"},
                      BadCase{"FlagWithAValue", {"--replay", "a.log", "--list=yes"}, "--list takes no value"},
                      BadCase{"JsonWithReplay", {"--json", "--replay", "a.log"}, "--json does not go with --replay"},
                      BadCase{"JsonWithCheck", {"--json", "--check"}, "do not go with --json"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Options, UsageNamesEveryOptionAndTheExitStatuses) {
  const std::string usage = UsageText();
  // This list is kept by hand: a new option has to be added here before its absence from the usage
  // text makes the test fail.
  for (const char* option : {"--file", "--host", "--port", "--timeout", "--quiet-time", "--events",
                             "--events-timeout", "--replay", "--stop-at", "--with-quit", "--pace", "--list", "--check", "--no-check",
                             "--json", "--help", "--version", "Exit status"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tobrel::cli
