#pragma once

#include <cstddef>
#include <vector>

#include "cli/Options.h"
#include "cli/ReplayLog.h"

namespace tobrel::cli {

// Which of a log's instructions a replay sends: the first `count` of them.
struct ReplayPlan {
  enum class Stop {
    kEnd,     // every instruction of the log
    kQuit,    // before the log's quit, which was not asked for
    kStopAt,  // before the instruction that --stop-at named
  };
  std::size_t count = 0;
  Stop stop = Stop::kEnd;
};

ReplayPlan PlanReplay(const ServerLog& log, const Options& options);

// For each of the first `count` instructions, how many seconds after the
// first one the server received it, by the stamps. The stamps tell only the
// time of day: a time earlier than the one before is taken for the next day,
// and a pause of a whole day or more is lost.
std::vector<long> SecondsSinceFirst(const std::vector<LoggedInstruction>& instructions, std::size_t count);

}  // namespace tobrel::cli
