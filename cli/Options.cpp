/*
 * Turns the command line into an Options value and holds the help text. The options stand in three
 * tables: those that take a value, plain flags, and switches that set an optional bool on or off.
 * ParseOptions tries each argument as a flag, then as a switch, and then splits it into a name and
 * a value, which the matching row's function checks and stores. Combinations are judged only after
 * the last argument, so the order of the options does not matter to them. Whatever is wrong ends
 * in Fail, which throws a CliError with the usage exit code.
 */
#include "cli/Options.h"

#include <charconv>
#include <limits>

#include "cli/Errors.h"

namespace tobrel::cli {

namespace {

// Being [[noreturn]], it lets callers go on after a failed test without a return: ParseOptions
// uses `option` and `value` right after its checks.
[[noreturn]] void Fail(const std::string& message) { throw CliError(ExitCode::kUsage, message); }

unsigned long long ParseNumber(const std::string& option, const std::string& text, unsigned long long max) {
  unsigned long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes no sign and no leading blank for an unsigned type, so "-1" and "+5" fail
  // through ec, as does a number too large for the type. "5s" stops early and fails because ptr is
  // not at the end.
  if (text.empty() || ec != std::errc() || ptr != end || value > max) {
    Fail("option " + option + " takes a whole number from 0 to " + std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

// A bare count is needed: "5000" passes, "5s" does not. 0 is accepted.
std::chrono::milliseconds ParseMs(const std::string& option, const std::string& text) {
  // Up to about 24 days: poll() takes its time-out as an int.
  return std::chrono::milliseconds(ParseNumber(option, text, std::numeric_limits<int>::max()));
}

// One option that takes a value, in its long and short spelling.
struct ValueOption {
  const char* longName;
  char shortName;  // 0: none
  // A plain function pointer, so the lambdas in the table cannot capture anything. `option` is the
  // spelling the user typed, such as "-t" or "--timeout", for use in messages.
  void (*apply)(Options&, const std::string& option, const std::string& value);
};

// Each row overwrites its member, so the last of several wins: "-t 100 -t 200" gives 200. A new
// row is found by the parser without further changes, but UsageText has to be extended by hand.
const ValueOption kValueOptions[] = {
    {"--file", 'f', [](Options& o, const std::string&, const std::string& v) { o.scriptFile = v; }},
    {"--host", 0,
     [](Options& o, const std::string& opt, const std::string& v) {
       // An empty value does arrive here, from "--host=" or an empty argument.
       if (v.empty()) Fail("option " + opt + " needs a host name or address");
       o.host = v;
     }},
    {"--port", 0,
     [](Options& o, const std::string& opt, const std::string& v) {
       const auto port = ParseNumber(opt, v, 65535);
       // ParseNumber lets 0 through, so it is refused separately. Its upper limit of 65535 is what
       // keeps the cast below from losing bits.
       if (port == 0) Fail("option " + opt + " takes a port from 1 to 65535, not '" + v + "'");
       o.port = static_cast<std::uint16_t>(port);
     }},
    {"--timeout", 't',
     [](Options& o, const std::string& opt, const std::string& v) { o.replyTimeout = ParseMs(opt, v); }},
    {"--quiet-time", 0,
     [](Options& o, const std::string& opt, const std::string& v) { o.quietTime = ParseMs(opt, v); }},
    {"--events", 'e',
     [](Options& o, const std::string& opt, const std::string& v) {
       o.events = static_cast<std::size_t>(ParseNumber(opt, v, 1000000));
     }},
    {"--events-timeout", 0,
     [](Options& o, const std::string& opt, const std::string& v) { o.eventsTimeout = ParseMs(opt, v); }},
    {"--replay", 0, [](Options& o, const std::string&, const std::string& v) { o.replayFile = v; }},
    {"--stop-at", 0,
     [](Options& o, const std::string& opt, const std::string& v) {
       const auto n = ParseNumber(opt, v, 1000000000);
       // Counting starts at 1, so 1 stops before the first instruction and 0 would name none.
       if (n == 0) Fail("option " + opt + " takes the number of an instruction, counted from 1, not '" + v + "'");
       o.stopAt = static_cast<std::size_t>(n);
     }},
    {"--pace", 0,
     [](Options& o, const std::string& opt, const std::string& v) {
       if (v == "answers") {
         o.pace = Pace::kAnswers;
       } else if (v == "log") {
         o.pace = Pace::kLog;
       } else {
         Fail("option " + opt + " takes 'answers' or 'log', not '" + v + "'");
       }
     }},
};

// An option without a value.
struct FlagOption {
  const char* longName;
  char shortName;  // 0: none
  // A pointer to member, so that one assignment in ParseOptions serves every flag.
  bool Options::*flag;
};

const FlagOption kFlagOptions[] = {
    {"--help", 'h', &Options::help},
    {"--version", 'V', &Options::version},
    {"--with-quit", 0, &Options::withQuit},
    {"--list", 0, &Options::list},
    {"--json", 0, &Options::json},
};

// Options that set an optional switch on or off.
struct SwitchOption {
  const char* longName;
  // Left empty when neither spelling is given, which keeps "not chosen" apart from "off"; the help
  // text gives the prompt and a script different defaults.
  std::optional<bool> Options::*value;
  bool setting;
};

// Both rows write the same member, so the later one on the command line decides.
const SwitchOption kSwitchOptions[] = {
    {"--check", &Options::check, true},
    {"--no-check", &Options::check, false},
};

const SwitchOption* FindSwitch(const std::string& arg) {
  for (const auto& o : kSwitchOptions) {
    if (arg == o.longName) return &o;
  }
  return nullptr;
}

const FlagOption* FindFlag(const std::string& arg) {
  for (const auto& o : kFlagOptions) {
    // A short flag must be the whole argument, so flags cannot be bundled: "-hV" is no match here
    // and is refused later, because "-h" takes no value.
    if (arg == o.longName || (o.shortName != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == o.shortName)) {
      return &o;
    }
  }
  return nullptr;
}

// Options that only a replay takes, and the script that a replay replaces.
void CheckReplayOptions(const Options& o) {
  // o.check tells whether the switch was given, not how it was set, so --no-check is refused as
  // well.
  if (o.json && o.check) Fail("--check and --no-check do not go with --json: JSON requests are sent as they are");
  if (o.replayFile) {
    if (o.json) Fail("--json does not go with --replay: a replay speaks what the log's connection spoke");
    if (o.scriptFile) Fail("--replay and --file do not go together: a replay sends the instructions of the log");
    if (o.check) Fail("--check and --no-check do not go with --replay: a replay sends what the log holds, unchecked");
    // The tests below are for options that make sense only with a replay.
    return;
  }
  if (o.stopAt) Fail("--stop-at needs --replay FILE");
  if (o.withQuit) Fail("--with-quit needs --replay FILE");
  // Compares the value, so an explicit "--pace answers" passes without a replay.
  if (o.pace != Pace::kAnswers) Fail("--pace needs --replay FILE");
  if (o.list) Fail("--list needs --replay FILE");
}

// Only the full spelling matches; a shortened "--time" is an unknown option.
const ValueOption* FindLong(const std::string& name) {
  for (const auto& o : kValueOptions) {
    if (name == o.longName) return &o;
  }
  return nullptr;
}

const ValueOption* FindShort(char name) {
  for (const auto& o : kValueOptions) {
    // 0 marks a row without a short spelling and must never count as a match.
    if (o.shortName != 0 && o.shortName == name) return &o;
  }
  return nullptr;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // Starts at 1 because args[0] is the program's name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Compared as a whole, before any '=' is split off, so "--json=1" does not match here and gets
    // the "takes no value" message below.
    if (const FlagOption* flag = FindFlag(arg)) {
      options.*(flag->flag) = true;
      continue;
    }
    if (const SwitchOption* option = FindSwitch(arg)) {
      options.*(option->value) = option->setting;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    const ValueOption* option = nullptr;
    if (arg.rfind("--", 0) == 0) {
      // Only the first '=' separates, so "--file=a=b" names the file "a=b". An empty value after
      // '=' still counts as given.
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      option = FindLong(name);
    } else if (arg.size() >= 2 && arg[0] == '-') {
      // "-t500" gives the name "-t" and the value "500"; with "-t" alone the value comes from the
      // next argument. An '=' is not split off here, so "-t=500" hands "=500" to ParseNumber,
      // which refuses it.
      name = arg.substr(0, 2);
      if (arg.size() > 2) value = arg.substr(2);
      option = FindShort(arg[1]);
    } else {
      Fail("unexpected argument '" + arg + "' (a script is given with -f FILE)");
    }
    // Comes before the unknown-option test so that a known flag given a value gets the more
    // fitting message.
    if (!option && (FindFlag(name) || FindSwitch(name))) Fail("option " + name + " takes no value");
    if (!option) Fail("unknown option '" + name + "'");
    if (!value) {
      if (i + 1 >= args.size()) Fail("option " + name + " needs a value");
      // The next argument is taken whatever it looks like, which lets "-f -" mean standard input;
      // "-f --json" likewise names a file "--json". Advancing i keeps the loop from reading it
      // again as an option.
      value = args[++i];
    }
    option->apply(options, name, *value);
  }
  // With --help or --version a bad combination such as "--help --list" is let through, but unknown
  // options and bad values have already thrown in the loop.
  if (!options.help && !options.version) CheckReplayOptions(options);
  return options;
}

// The defaults, option names and exit codes here are plain text, not taken from the tables or from
// Options, so a change there must be repeated here.
std::string UsageText() {
  return "Usage: tobrel-cli [OPTION]...\n"
         "Talk to a Tobrel GUI server: send it instructions and show its replies and\n"
         "click notifications.\n"
         "\n"
         "With a terminal on standard input and no -f, it prompts for instructions\n"
         "with line editing and history. Otherwise it runs a script: one instruction\n"
         "a line, each sent when the one before has been answered; empty lines and\n"
         "lines that begin with # are skipped.\n"
         "\n"
         "  -f, --file FILE         run the instructions in FILE ('-': standard input)\n"
         "      --host HOST         server host (default 127.0.0.1)\n"
         "      --port PORT         server port (default 1500)\n"
         "  -t, --timeout MS        wait at most MS milliseconds for a reply (default 5000)\n"
         "      --quiet-time MS     wait MS milliseconds after an instruction that gets\n"
         "                          no reply, or may get none (default 300)\n"
         "  -e, --events N          after the script, wait until N click notifications\n"
         "                          have arrived in all\n"
         "      --events-timeout MS give up waiting for them after MS milliseconds\n"
         "                          (default: wait as long as it takes)\n"
         "      --check             check each instruction against the widget catalogue\n"
         "                          before sending it (the default at the prompt)\n"
         "      --no-check          send every instruction unchecked (the default in a\n"
         "                          script)\n"
         "      --json              speak JSON lines: opt in, then send each line (one\n"
         "                          JSON request) when the one before has its reply;\n"
         "                          a request without \"id\" gets one (1, 2, ...)\n"
         "\n"
         "      --replay LOG        send the instructions that a server received, read\n"
         "                          from its log LOG ('-': standard input), again\n"
         "      --stop-at N         replay: stop before the Nth instruction\n"
         "      --with-quit         replay: send a quit the log holds too (by default\n"
         "                          the replay stops before it)\n"
         "      --pace PACE         replay: 'answers' sends each instruction when the one\n"
         "                          before has its outcome (default), 'log' as far apart\n"
         "                          as the log's time stamps\n"
         "      --list              replay: print the numbered instructions, send nothing\n"
         "\n"
         "  -h, --help              show this help and exit\n"
         "  -V, --version           show the version and exit\n"
         "\n"
         "Script output: each reply on a line of its own; a click notification as\n"
         "'** ' and its text; the server's farewell as '** exit'. At the prompt a\n"
         "reply reads '<- ' and its text. With --json each reply line is printed as\n"
         "the server sent it, an event line as '** ' and the line, and the client's\n"
         "own remarks (a line not sent) as '-- '.\n"
         "\n"
         "Exit status: 0 done; 1 unexpected error; 2 wrong command line; 3 no\n"
         "connection to the server; 4 the connection closed while something was\n"
         "still to do; 5 a reply or the notifications did not come in time; 6 the\n"
         "script cannot be read or holds an instruction the server cannot take; 7\n"
         "--json: the server does not speak JSON lines; 8 --json: the script ran to\n"
         "its end and a reply was an error.\n"
         "\n"
         "See tobrel-cli(1).\n";
}

}  // namespace tobrel::cli
