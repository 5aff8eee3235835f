#pragma once
// The program's command line, read before the application object exists: its
// own options (help, version, who may connect besides this machine's user)
// and Qt's, which are handed on to Qt unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/net/PeerPolicy.h"

struct TProgramOptions {
  enum class TAction { Serve, ShowHelp, ShowVersion, UsageError };
  TAction Action = TAction::Serve;
  std::string Error;                     // what was wrong, when Action is UsageError
  TPeerPolicy Peers;                     // --allow-remote and --allow-users
  std::vector<std::string> QtArguments;  // Qt's options with their values, in the order given
};

// Takes the arguments after the program name. Reading stops at the first
// --help, --version or mistake.
TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments);

// Takes "a.b.c.d/bits" (bits 0..32) or "a.b.c.d" (one address); each part in
// plain decimal without leading zeros. Empty when the text is not such a network.
std::optional<TIpv4Network> ParseIpv4Network(std::string_view text);

// True when Qt's arguments name a platform (-platform NAME).
bool NamesQtPlatform(const std::vector<std::string>& qtArguments);

// The help text (--help on standard output; after a mistake on standard error).
extern const char* const kUsageText;
