#pragma once

#include "cli/Options.h"

namespace tobrel::cli {

// tobrel-cli --json: a script of JSON request lines, or a prompt for them.
int RunJsonScript(const Options& options);
int RunJsonInteractive(const Options& options);

}  // namespace tobrel::cli
