/*
 * Runs the command line parser, the IPv4 network parser and the usage text against expected
 * results. Each row of the options table becomes a separate test that parses one argument list,
 * given without a program name, and compares the outcome. The network rows instead share one test
 * and loop inside it. Both tables write addresses through the same helper, so expected and parsed
 * values are compared as plain 32-bit numbers.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;
using Action = TProgramOptions::TAction;

// Local counterpart of TIpv4Network, so that whole lists can be compared with one ==. The
// defaulted operator compares both address and prefix.
struct Network {
  uint32_t address;
  int prefix;
  bool operator==(const Network&) const = default;
};

// Rows fill this by position, so a new field belongs at the end with a default; anywhere else it
// would shift the values in existing rows. That is also why the error rows spell out {}, {}, false
// before their message.
struct OptionsCase {
  const char* title;
  Arguments arguments;
  Action action;
  Arguments qt = {};                // what Qt is given
  std::vector<Network> remote = {};  // --allow-remote networks
  bool anyLocalUser = false;
  std::string error = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.title; }

class ProgramOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ProgramOptions, AreRead) {
  const OptionsCase& c = GetParam();
  const TProgramOptions options = ParseProgramOptions(c.arguments);
  EXPECT_EQ(options.Action, c.action);
  EXPECT_EQ(options.Error, c.error);
  // Help, version and error rows end here, so what the parser leaves in the other fields is not
  // pinned down. The error text is compared before this, so a successful row also demands an empty
  // one.
  if (c.action != Action::Serve) return;
  EXPECT_EQ(options.QtArguments, c.qt);
  std::vector<Network> remote;
  // Order counts in the comparison: networks are expected in the order they were given on the
  // command line.
  for (const TIpv4Network& n : options.Peers.RemoteNetworks) remote.push_back({n.Address, n.PrefixLength});
  EXPECT_EQ(remote, c.remote);
  EXPECT_EQ(options.Peers.AnyLocalUser, c.anyLocalUser);
}

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

// Titles become test names through the lambda at the end, so they must be unique and use only
// letters, digits and underscores. Several rows fix left-to-right reading: --help before --bogus
// shows help, while the reverse order is an error. An option's value is consumed before it can be
// taken for an option, so -title --help still serves and passes both on to Qt.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramOptions,
    ::testing::Values(
        OptionsCase{"none", {}, Action::Serve},
        OptionsCase{"help", {"--help"}, Action::ShowHelp},
        OptionsCase{"version", {"--version"}, Action::ShowVersion},
        OptionsCase{"help_before_a_mistake_wins", {"--help", "--bogus"}, Action::ShowHelp},
        OptionsCase{"mistake_before_help_wins", {"--bogus", "--help"}, Action::UsageError, {}, {}, false,
                    "unknown option '--bogus'"},
        OptionsCase{"allow_users", {"--allow-users"}, Action::Serve, {}, {}, true},
        OptionsCase{"allow_remote_repeated_and_inline",
                    {"--allow-remote", "192.168.1.0/24", "--allow-remote=10.0.0.7"},
                    Action::Serve,
                    {},
                    {{Ip(192, 168, 1, 0), 24}, {Ip(10, 0, 0, 7), 32}}},
        OptionsCase{"allow_remote_everyone", {"--allow-remote", "0.0.0.0/0"}, Action::Serve, {}, {{0, 0}}},
        OptionsCase{"allow_remote_without_network", {"--allow-remote"}, Action::UsageError, {}, {}, false,
                    "option '--allow-remote' needs an IPv4 network, such as 192.168.1.0/24"},
        OptionsCase{"allow_remote_bad_network", {"--allow-remote", "10.0.0/8"}, Action::UsageError, {}, {}, false,
                    "--allow-remote: '10.0.0/8' is not an IPv4 network (such as 192.168.1.0/24 or 10.0.0.7)"},
        OptionsCase{"allow_remote_empty_inline", {"--allow-remote="}, Action::UsageError, {}, {}, false,
                    "--allow-remote: '' is not an IPv4 network (such as 192.168.1.0/24 or 10.0.0.7)"},
        OptionsCase{"qt_options_with_values_take_the_next_argument",
                    {"-platform", "xcb", "-display", ":3", "--geometry", "300x200+10+10", "-style", "fusion"},
                    Action::Serve,
                    {"-platform", "xcb", "-display", ":3", "--geometry", "300x200+10+10", "-style", "fusion"}},
        OptionsCase{"qt_value_that_looks_like_ours_stays_qt_s",
                    {"-title", "--help"}, Action::Serve, {"-title", "--help"}},
        OptionsCase{"qt_options_without_values", {"-reverse", "-nograb", "--sync", "-widgetcount"}, Action::Serve,
                    {"-reverse", "-nograb", "--sync", "-widgetcount"}},
        OptionsCase{"qt_inline_style_values", {"-style=fusion", "-stylesheet=look.qss"}, Action::Serve,
                    {"-style=fusion", "-stylesheet=look.qss"}},
        OptionsCase{"qt_and_ours_mixed", {"-platform", "offscreen", "--allow-users", "-reverse"}, Action::Serve,
                    {"-platform", "offscreen", "-reverse"}, {}, true},
        OptionsCase{"qt_option_without_its_value", {"-display"}, Action::UsageError, {}, {}, false,
                    "option '-display' needs a value"},
        OptionsCase{"qt_option_with_an_inline_value_qt_does_not_read", {"-platform=xcb"}, Action::UsageError, {}, {},
                    false, "unknown option '-platform=xcb'"},
        OptionsCase{"double_dash_ends_the_options", {"--allow-users", "--"}, Action::Serve, {}, {}, true},
        OptionsCase{"after_double_dash_nothing_is_taken", {"--", "--help"}, Action::UsageError, {}, {}, false,
                    "unexpected argument '--help'"},
        OptionsCase{"a_plain_argument", {"file.txt"}, Action::UsageError, {}, {}, false,
                    "unexpected argument 'file.txt'"},
        OptionsCase{"a_lone_dash", {"-"}, Action::UsageError, {}, {}, false, "unexpected argument '-'"},
        OptionsCase{"unknown_short_option", {"-h"}, Action::UsageError, {}, {}, false, "unknown option '-h'"},
        OptionsCase{"option_names_are_whole", {"--allow-user"}, Action::UsageError, {}, {}, false,
                    "unknown option '--allow-user'"}),
    [](const auto& info) { return std::string(info.param.title); });

struct NetworkCase {
  const char* text;
  bool valid;
  uint32_t address = 0;
  int prefix = 0;
};

TEST(Ipv4Network, IsReadStrictly) {
  const NetworkCase cases[] = {
      {"192.168.1.0/24", true, Ip(192, 168, 1, 0), 24},
      {"10.1.2.3", true, Ip(10, 1, 2, 3), 32},
      {"255.255.255.255/32", true, Ip(255, 255, 255, 255), 32},
      {"0.0.0.0/0", true, 0, 0},
      {"10.1.2.3/8", true, Ip(10, 1, 2, 3), 8},  // host bits are ignored by the check
      {"10.0.0/8", false},
      {"10.0.0.0.0", false},
      {"10.0.0.256", false},
      {"10.0.0.0/33", false},
      {"10.0.0.0/", false},
      {"10.0.0.0/-1", false},
      {"10.0.0.0/08", false},
      {"010.0.0.1", false},  // octal to inet_aton, decimal to a reader: refused
      {"10..0.1", false},
      {"10.0.0.1 ", false},
      {"+10.0.0.1", false},
      {"10.0.0.0/+8", false},
      {"::1", false},
      {"localhost", false},
      {"", false},
  };
  for (const NetworkCase& c : cases) {
    const auto network = ParseIpv4Network(c.text);
    // A mismatch here ends the whole test, leaving later rows unchecked, whereas the EXPECT lines
    // below let the loop go on. The text is streamed because the rows share one test and the
    // message must tell which failed.
    ASSERT_EQ(network.has_value(), c.valid) << c.text;
    if (!network) continue;
    EXPECT_EQ(network->Address, c.address) << c.text;
    EXPECT_EQ(network->PrefixLength, c.prefix) << c.text;
  }
}

TEST(Ipv4Network, ContainsItsAddresses) {
  const auto network = ParseIpv4Network("192.168.1.0/24");
  // Stops before the dereferences below, which would be undefined on an empty optional.
  ASSERT_TRUE(network);
  EXPECT_TRUE(network->Contains(Ip(192, 168, 1, 77)));
  EXPECT_FALSE(network->Contains(Ip(192, 168, 2, 1)));
}

// Matches exact substrings, placeholders such as CIDR included, so rewording the usage text means
// changing this list too.
TEST(Usage, NamesEveryOptionAndWarnsOfWhatTheAllowOptionsGiveAway) {
  const std::string usage = kUsageText;
  for (const char* option : {"--allow-remote CIDR", "--allow-users", "--help", "--version", "-platform NAME",
                             "-display DISPLAY", "-reverse"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The phrase must stay on one line of the usage text, since a line break inside it would defeat
  // the search.
  EXPECT_NE(usage.find("no encryption and no password"), std::string::npos);
}

}  // namespace
