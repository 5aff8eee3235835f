#include "cli/ScriptMode.h"

#include <cstdio>

#include "cli/Catalogue.h"
#include "cli/Connection.h"
#include "cli/Errors.h"
#include "cli/InstructionCheck.h"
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

  // A script sends what it says unless checks are asked for: scripts that
  // send a wrong instruction on purpose keep working.
  const bool check = options.check.value_or(false);
  KnownWidgets widgets(Catalogue::BuiltIn());
  while (auto line = script.NextInstruction()) {
    const PreparedLine prepared = PrepareLine(*line, check, widgets);
    if (prepared.refusal) {
      throw CliError(ExitCode::kInput, "line " + std::to_string(script.Line()) + " not sent: " + *prepared.refusal);
    }
    session.Exchange(prepared.instruction);
    widgets.Learn(prepared.instruction, session.LastReply());
  }

  if (options.events > 0) {
    session.WaitForEvents(options.events, options.eventsTimeout);
  } else {
    // A notification raised by the last instruction follows its reply closely.
    session.Settle();
  }
  return static_cast<int>(ExitCode::kOk);
}

}  // namespace tobrel::cli
