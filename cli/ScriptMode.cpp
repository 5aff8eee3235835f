#include "cli/ScriptMode.h"

#include <cstdio>

#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/ScriptOutput.h"
#include "cli/ScriptSource.h"
#include "cli/Session.h"

namespace tobrel::cli {

int RunScript(const Options& options) {
  // The script is opened first, so that a wrong path leaves the server alone.
  ScriptSource script(options.scriptFile.value_or("-"));
  Connection connection(options.host, options.port, options.replyTimeout);
  ScriptOutput output(stdout, stderr);
  Session session(connection, output, Timing{options.replyTimeout, options.quietTime});

  while (auto instruction = script.NextInstruction()) session.Exchange(*instruction);

  if (options.events > 0) {
    session.WaitForEvents(options.events, options.eventsTimeout);
  } else {
    // A notification raised by the last instruction follows its reply closely.
    session.Settle();
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
