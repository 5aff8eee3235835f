#pragma once

#include "cli/Options.h"

namespace tobrel::cli {

// Reads the server's log named by --replay and sends the instructions it
// received again, in order, through one connection, each when the one
// before has its outcome (or by the log's clock), printing the answers as a
// script run does. With --list prints them instead. Returns the exit status;
// failures are thrown as CliError.
int RunReplay(const Options& options);

}  // namespace tobrel::cli
