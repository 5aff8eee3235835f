#pragma once

#include <cstddef>
#include <optional>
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

// What a plan needs to know of a log.
struct LogOutline {
  std::size_t instructions = 0;
  std::optional<std::size_t> firstQuit;  // the index of the first quit
};

ReplayPlan PlanReplay(const LogOutline& outline, const Options& options);
ReplayPlan PlanReplay(const ServerLog& log, const Options& options);

// How many seconds after the first instruction the server received each
// one, by the stamps, given one stamp after another. The stamps tell only
// the time of day: a time earlier than the one before is taken for the next
// day, and a pause of a whole day or more is lost.
class LogClock {
 public:
  long SecondsAt(const Stamp& stamp);

 private:
  std::optional<int> last_;
  long seconds_ = 0;
};

// The same for the first `count` instructions.
std::vector<long> SecondsSinceFirst(const std::vector<LoggedInstruction>& instructions, std::size_t count);

}  // namespace tobrel::cli
