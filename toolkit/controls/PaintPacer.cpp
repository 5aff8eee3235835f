#include "toolkit/controls/PaintPacer.h"

#include <time.h>

#include <algorithm>
#include <utility>

namespace {

int64_t Nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

TPaintPacer::TPaintPacer(TClock wall, TClock cpu) : wall_(std::move(wall)), cpu_(std::move(cpu)) {}

TPaintPacer::TPaintPacer()
    : TPaintPacer([] { return Nanos(CLOCK_MONOTONIC); }, [] { return Nanos(CLOCK_THREAD_CPUTIME_ID); }) {}

int64_t TPaintPacer::NanosUntilDue(int64_t frameNanos) {
  if (!painted_) return 0;
  const int64_t wall = wall_(), cpu = cpu_();
  const int64_t window = wall - lookWall_;
  const bool idle = window > 0 && 4 * (cpu - lookCpu_) <= window;
  lookWall_ = wall;
  lookCpu_ = cpu;
  const int64_t frameLeft = startWall_ + frameNanos - wall;
  const int64_t cpuLeft = endCpu_ + kGapPerCost * cpuCost_ - cpu;
  const int64_t wallLeft = endWall_ + kGapPerCost * wallCost_ - wall;
  int64_t gapLeft = 0;
  if (cpuLeft > 0 && !(idle && wallLeft <= 0)) {
    // CPU time goes no faster than the clock: the gap cannot fill sooner
    // than cpuLeft. Look again by then, and at least once a frame, to see
    // whether the thread has gone idle.
    gapLeft = std::min(cpuLeft, idle ? wallLeft : frameNanos);
  }
  return std::max<int64_t>({frameLeft, gapLeft, 0});
}

void TPaintPacer::PaintStarted() {
  startWall_ = wall_();
  startCpu_ = cpu_();
}

void TPaintPacer::PaintEnded() {
  endWall_ = lookWall_ = wall_();
  endCpu_ = lookCpu_ = cpu_();
  wallCost_ = endWall_ - startWall_;
  cpuCost_ = endCpu_ - startCpu_;
  painted_ = true;
}
