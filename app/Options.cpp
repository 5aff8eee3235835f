// Reads the command line: our four options, Qt's options (kept for Qt), and
// nothing else.
#include "app/Options.h"

#include <algorithm>
#include <array>

namespace {

// Qt's own command-line options (QGuiApplication, QApplication and the X11
// platform), and which of them take the next argument as their value. Qt
// reads each also with two leading dashes.
struct TQtOption {
  std::string_view Name;  // without the leading dash
  bool TakesValue;
};

constexpr std::array kQtOptions = {
    TQtOption{"platform", true},     TQtOption{"platformpluginpath", true}, TQtOption{"platformtheme", true},
    TQtOption{"plugin", true},       TQtOption{"display", true},            TQtOption{"geometry", true},
    TQtOption{"qwindowgeometry", true}, TQtOption{"title", true},          TQtOption{"qwindowtitle", true},
    TQtOption{"icon", true},         TQtOption{"qwindowicon", true},        TQtOption{"name", true},
    TQtOption{"visual", true},       TQtOption{"style", true},              TQtOption{"stylesheet", true},
    TQtOption{"session", true},      TQtOption{"reverse", false},           TQtOption{"nograb", false},
    TQtOption{"dograb", false},      TQtOption{"sync", false},              TQtOption{"widgetcount", false},
};

// The option's name without its dashes ("-platform" and "--platform" both
// give "platform"), or empty when the text is no Qt option.
std::string_view QtOptionName(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return {};
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  return argument;
}

const TQtOption* FindQtOption(std::string_view argument) {
  const std::string_view name = QtOptionName(argument);
  const auto found = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                  [&](const TQtOption& option) { return option.Name == name; });
  return found == kQtOptions.end() ? nullptr : &*found;
}

// Qt also reads the style and the style sheet as "-style=NAME".
bool IsQtOptionWithInlineValue(std::string_view argument) {
  const std::string_view name = QtOptionName(argument);
  return name.starts_with("style=") || name.starts_with("stylesheet=");
}

// One decimal number without sign or leading zeros, at most `largest`.
std::optional<int> ParseSmallNumber(std::string_view text, int largest) {
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value > largest) return std::nullopt;
  return value;
}

constexpr std::string_view kAllowRemote = "--allow-remote";

TProgramOptions Mistake(std::string error) {
  TProgramOptions options;
  options.Action = TProgramOptions::TAction::UsageError;
  options.Error = std::move(error);
  return options;
}

}  // namespace

const char* const kUsageText =
    "Usage: tobrel [OPTION]... [QT-OPTION]...\n"
    "Shows one window and serves clients on TCP port 1500: each sends text\n"
    "instructions that create, change and read the window's widgets, and hears of\n"
    "the user's clicks. Every step is logged to tobrel.log in the current directory.\n"
    "\n"
    "By default only clients on this machine that run as the same user connect.\n"
    "  --allow-remote CIDR  also accept clients of the IPv4 network CIDR, such as\n"
    "                       192.168.1.0/24, or of one address (may be repeated)\n"
    "  --allow-users        also accept clients of every other user of this machine\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "The protocol has no encryption and no password: the two allow options hand the\n"
    "window, and everything typed into it, to everyone they admit.\n"
    "\n"
    "Qt's options are passed on to Qt: -platform NAME, -platformpluginpath DIR,\n"
    "-platformtheme NAME, -plugin NAME, -display DISPLAY, -geometry GEOMETRY,\n"
    "-qwindowgeometry GEOMETRY, -title TITLE, -qwindowtitle TITLE, -icon FILE,\n"
    "-qwindowicon FILE, -name NAME, -visual ID, -style STYLE, -style=STYLE,\n"
    "-stylesheet FILE, -stylesheet=FILE, -session ID, -reverse, -nograb, -dograb,\n"
    "-sync, -widgetcount.\n"
    "\n"
    "Exit status: 0 once the window has closed, 2 for a wrong command line.\n";

std::optional<TIpv4Network> ParseIpv4Network(std::string_view text) {
  TIpv4Network network;
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto bits = ParseSmallNumber(text.substr(slash + 1), 32);
    if (!bits) return std::nullopt;
    network.PrefixLength = *bits;
    text = text.substr(0, slash);
  }
  uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    if ((dot == std::string_view::npos) != (part == 3)) return std::nullopt;
    const auto byte = ParseSmallNumber(text.substr(0, dot), 255);
    if (!byte) return std::nullopt;
    address = address << 8 | static_cast<uint32_t>(*byte);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  network.Address = address;
  return network;
}

bool NamesQtPlatform(const std::vector<std::string>& qtArguments) {
  for (std::size_t i = 0; i < qtArguments.size(); ++i) {
    const TQtOption* option = FindQtOption(qtArguments[i]);
    if (option && option->Name == "platform") return true;
    if (option && option->TakesValue) ++i;  // a value, whatever it looks like
  }
  return false;
}

TProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
  TProgramOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") {
      options.Action = TProgramOptions::TAction::ShowHelp;
      return options;
    }
    if (argument == "--version") {
      options.Action = TProgramOptions::TAction::ShowVersion;
      return options;
    }
    if (argument == "--allow-users") {
      options.Peers.AnyLocalUser = true;
      continue;
    }
    if (argument == kAllowRemote || argument.starts_with(std::string(kAllowRemote) + "=")) {
      std::string cidr;
      if (argument.size() > kAllowRemote.size()) {
        cidr = argument.substr(kAllowRemote.size() + 1);
      } else if (i + 1 < arguments.size()) {
        cidr = arguments[++i];
      } else {
        return Mistake("option '--allow-remote' needs an IPv4 network, such as 192.168.1.0/24");
      }
      const auto network = ParseIpv4Network(cidr);
      if (!network) {
        return Mistake("--allow-remote: '" + cidr + "' is not an IPv4 network (such as 192.168.1.0/24 or 10.0.0.7)");
      }
      options.Peers.RemoteNetworks.push_back(*network);
      continue;
    }
    if (argument == "--") {
      // What follows is no option, and the program takes no other arguments.
      if (i + 1 < arguments.size()) return Mistake("unexpected argument '" + arguments[i + 1] + "'");
      break;
    }
    if (const TQtOption* qt = FindQtOption(argument)) {
      options.QtArguments.push_back(argument);
      if (qt->TakesValue) {
        if (i + 1 >= arguments.size()) return Mistake("option '" + argument + "' needs a value");
        options.QtArguments.push_back(arguments[++i]);
      }
      continue;
    }
    if (IsQtOptionWithInlineValue(argument)) {
      options.QtArguments.push_back(argument);
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-') return Mistake("unknown option '" + argument + "'");
    return Mistake("unexpected argument '" + argument + "'");
  }
  return options;
}
