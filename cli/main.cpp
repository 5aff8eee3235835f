// tobrel-cli: a command-line client of the Tobrel GUI server.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/Errors.h"
#include "cli/InteractiveMode.h"
#include "cli/JsonMode.h"
#include "cli/Options.h"
#include "cli/ReplayMode.h"
#include "cli/ScriptMode.h"

using namespace tobrel::cli;

namespace {

// Help and version return before anything connects, but only after all arguments have parsed. A
// replay is chosen before standard input is looked at, so it runs the same from a terminal or a
// pipe.
int Run(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tobrel-cli %s\n", TOBREL_VERSION);
    return 0;
  }
  if (options.replayFile) return RunReplay(options);
  // A script file rules out interactive use even at a terminal; without one, piped input is read
  // as a script.
  const bool interactive = !options.scriptFile && ::isatty(STDIN_FILENO);
  if (interactive && options.events > 0) {
    throw CliError(ExitCode::kUsage,
                   "--events needs a script: give -f FILE, or standard input that is not a terminal "
                   "(for none at all, </dev/null)");
  }
  if (options.json) return interactive ? RunJsonInteractive(options) : RunJsonScript(options);
  return interactive ? RunInteractive(options) : RunScript(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv, argv + argc));
  } catch (const CliError& e) {
    // Output still buffered goes out first, so that it stands before the error message when both
    // streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "tobrel-cli: %s\n", e.what());
    if (e.Code() == ExitCode::kUsage) std::fputs("Try 'tobrel-cli --help'.\n", stderr);
    return static_cast<int>(e.Code());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "tobrel-cli: %s\n", e.what());
    // Standard exceptions other than CliError carry no exit code of their own and share this one.
    return static_cast<int>(ExitCode::kFailure);
  }
}
