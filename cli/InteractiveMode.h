#pragma once

#include "cli/Options.h"

namespace tobrel::cli {

// The prompt: every line typed is sent as one instruction and its outcome
// shown; notifications appear as they come. Ends at the end of input
// (Ctrl-D) or when the server closes the connection. Returns the exit status;
// failures are thrown as CliError.
int RunInteractive(const Options& options);

}  // namespace tobrel::cli
