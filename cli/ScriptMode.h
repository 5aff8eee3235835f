#pragma once

#include "cli/Options.h"

namespace tobrel::cli {

// Runs the instructions of the script (the file of -f, or standard input) one
// after the other, then waits for the requested click notifications. Returns
// the exit status; failures are thrown as CliError.
int RunScript(const Options& options);

}  // namespace tobrel::cli
