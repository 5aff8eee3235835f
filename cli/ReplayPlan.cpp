// What a replay sends, and when by the log's clock.
#include "cli/ReplayPlan.h"

namespace tobrel::cli {

namespace {
constexpr long kSecondsPerDay = 24L * 60 * 60;
}  // namespace

ReplayPlan PlanReplay(const ServerLog& log, const Options& options) {
  ReplayPlan plan{log.instructions.size(), ReplayPlan::Stop::kEnd};
  // The server ends at its first quit; a log holds nothing after it.
  for (std::size_t i = 0; i < log.instructions.size(); ++i) {
    if (log.instructions[i].text == "quit") {
      plan = options.withQuit ? ReplayPlan{i + 1, ReplayPlan::Stop::kEnd} : ReplayPlan{i, ReplayPlan::Stop::kQuit};
      break;
    }
  }
  if (options.stopAt && *options.stopAt - 1 < plan.count) plan = {*options.stopAt - 1, ReplayPlan::Stop::kStopAt};
  return plan;
}

std::vector<long> SecondsSinceFirst(const std::vector<LoggedInstruction>& instructions, std::size_t count) {
  std::vector<long> seconds;
  seconds.reserve(count);
  for (std::size_t i = 0; i < count && i < instructions.size(); ++i) {
    if (i == 0) {
      seconds.push_back(0);
      continue;
    }
    long step = instructions[i].stamp.secondOfDay - instructions[i - 1].stamp.secondOfDay;
    if (step < 0) step += kSecondsPerDay;
    seconds.push_back(seconds.back() + step);
  }
  return seconds;
}

}  // namespace tobrel::cli
