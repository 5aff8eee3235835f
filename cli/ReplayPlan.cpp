// What a replay sends, and when by the log's clock.
#include "cli/ReplayPlan.h"

namespace tobrel::cli {

namespace {
// Settles how many of a log's instructions are sent and why the replay stops there, and turns
// time-of-day stamps into seconds since the first one.
constexpr long kSecondsPerDay = 24L * 60 * 60;
}  // namespace

ReplayPlan PlanReplay(const LogOutline& outline, const Options& options) {
  ReplayPlan plan{outline.instructions, ReplayPlan::Stop::kEnd};
  // The server ends at its first quit; a log holds nothing after it.
  if (outline.firstQuit) {
    const std::size_t i = *outline.firstQuit;
    plan = options.withQuit ? ReplayPlan{i + 1, ReplayPlan::Stop::kEnd} : ReplayPlan{i, ReplayPlan::Stop::kQuit};
  }
  // stopAt counts from 1 and names the first instruction left out, so 4 gives a count of 3. On a
  // tie the earlier reason stays: a quit at index 3 still reports kQuit.
  if (options.stopAt && *options.stopAt - 1 < plan.count) plan = {*options.stopAt - 1, ReplayPlan::Stop::kStopAt};
  return plan;
}

ReplayPlan PlanReplay(const ServerLog& log, const Options& options) {
  LogOutline outline{log.instructions.size(), std::nullopt};
  for (std::size_t i = 0; i < log.instructions.size() && !outline.firstQuit; ++i) {
    if (IsQuit(log.instructions[i])) outline.firstQuit = i;
  }
  return PlanReplay(outline, options);
}

long LogClock::SecondsAt(const Stamp& stamp) {
  if (last_) {
    long step = stamp.secondOfDay - *last_;
    // A smaller stamp is taken as past midnight: 86390 then 5 gives -86385 + 86400 = 15. Whole
    // days between two stamps don't show.
    if (step < 0) step += kSecondsPerDay;
    seconds_ += step;
  }
  last_ = stamp.secondOfDay;
  return seconds_;
}

std::vector<long> SecondsSinceFirst(const std::vector<LoggedInstruction>& instructions, std::size_t count) {
  std::vector<long> seconds;
  seconds.reserve(count);
  LogClock clock;
  for (std::size_t i = 0; i < count && i < instructions.size(); ++i) seconds.push_back(clock.SecondsAt(instructions[i].stamp));
  return seconds;
}

}  // namespace tobrel::cli
