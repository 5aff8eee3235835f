// When the form may paint again, on clocks the test moves by hand: a frame
// after the last painting for cheap paintings, later for costly ones, and
// painting's share of a steady stream bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/controls/PaintPacer.h"

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kFrame = 16 * kMs;

// A wall clock and a CPU clock of the painting thread.
struct TClocks {
  int64_t wall = 1000 * kMs, cpu = 0;
  TPaintPacer pacer{[this] { return wall; }, [this] { return cpu; }};

  // The thread works (`busy` = 1) or waits (`busy` = 0) for `ms`.
  void Pass(int64_t ms, double busy) {
    wall += ms * kMs;
    cpu += std::llround(static_cast<double>(ms * kMs) * busy);
  }
  // A painting that takes `ms` of both clocks.
  void Paint(int64_t ms) {
    pacer.PaintStarted();
    Pass(ms, 1);
    pacer.PaintEnded();
  }
  // The pacer's answer, rounded up: 0 only when a painting is due.
  int64_t WaitMs() { return (pacer.NanosUntilDue(kFrame) + kMs - 1) / kMs; }
};

TEST(PaintPacer, TheFirstPaintingIsDueAtOnce) {
  TClocks clocks;
  EXPECT_EQ(clocks.WaitMs(), 0);
}

// Milliseconds from the end of the last painting until the next is due, the
// thread working meanwhile in phases of (ms, share of the time at work); the
// last phase lasts. The clocks move as far as the pacer says each time.
int64_t DueAfter(TClocks& clocks, std::vector<std::pair<int64_t, double>> phases) {
  int64_t elapsed = 0, phaseEnd = 0;
  size_t phase = 0;
  for (int looks = 0; looks < 10000; ++looks) {
    const int64_t wait = clocks.WaitMs();
    if (wait == 0) return elapsed;
    while (phase + 1 < phases.size() && elapsed >= phaseEnd + phases[phase].first) phaseEnd += phases[phase++].first;
    int64_t step = wait;
    if (phase + 1 < phases.size()) step = std::min(step, phaseEnd + phases[phase].first - elapsed);
    clocks.Pass(step, phases[phase].second);
    elapsed += step;
  }
  return -1;
}

struct TCase {
  std::string what;
  std::vector<int64_t> paintings;                 // costs in ms, the last one last
  std::vector<std::pair<int64_t, double>> work;   // after it
  int64_t dueMs;
};

TEST(PaintPacer, WaitsAFrameOrThreeTimesTheCostOfPainting) {
  const std::vector<TCase> cases{
      {"cheap: a frame after its start", {2, 2}, {{0, 1.0}}, 14},
      {"costly, busy: three times its CPU time", {50, 50}, {{0, 1.0}}, 150},
      {"costly, half busy: the CPU time takes twice as long", {50, 50}, {{0, 0.5}}, 300},
      {"costly, busy a third of the time", {50, 50}, {{0, 0.3}}, 500},
      {"costly, mostly idle: three times its time", {50, 50}, {{0, 0.2}}, 150},
      {"costly, idle", {50, 50}, {{0, 0.0}}, 150},
      {"costly, busy and then quiet: within a frame of the quiet", {50, 50}, {{300, 0.3}, {0, 0.0}}, 316},
      {"the last painting's cost counts", {2, 50}, {{0, 1.0}}, 150},
      {"the last painting's cost counts, cheap after costly", {50, 2}, {{0, 1.0}}, 14},
  };
  for (const TCase& c : cases) {
    TClocks clocks;
    for (int64_t cost : c.paintings) {
      clocks.Pass(200, 1);
      clocks.Paint(cost);
    }
    EXPECT_EQ(DueAfter(clocks, c.work), c.dueMs) << c.what;
  }
}

// The share of the time that painting takes when the thread paints whenever
// the pacer lets it and works the given share of the rest; the paintings
// cost `costs` in turn.
double PaintingShare(std::vector<int64_t> costs, double busy) {
  TClocks clocks;
  int64_t painting = 0;
  size_t next = 0;
  const int64_t start = clocks.wall;
  while (clocks.wall - start < 200000 * kMs) {
    if (clocks.WaitMs() == 0) {
      const int64_t cost = costs[next++ % costs.size()];
      clocks.Paint(cost);
      painting += cost;
    } else {
      clocks.Pass(1, busy);
    }
  }
  return static_cast<double>(painting * kMs) / static_cast<double>(clocks.wall - start);
}

TEST(PaintPacer, PaintingTakesAtMostAQuarter) {
  const std::vector<std::vector<int64_t>> costs{{20}, {100}, {400}, {2, 200}};
  for (const std::vector<int64_t>& cost : costs) {
    const std::string what = std::to_string(cost.front()) + (cost.size() > 1 ? " and more" : "") + " ms";
    // Busy all the time: a quarter of the CPU time, which is all the time.
    EXPECT_LE(PaintingShare(cost, 1.0), 0.26) << what << ", busy";
    // Busy half the time: a quarter of the CPU time, less of the clock.
    const double half = PaintingShare(cost, 0.5);
    EXPECT_LE(half / (half + (1 - half) * 0.5), 0.26) << what << ", half busy: share of the CPU";
    // Mostly idle: a quarter of the clock.
    EXPECT_LE(PaintingShare(cost, 0.1), 0.26) << what << ", mostly idle";
  }
  EXPECT_GT(PaintingShare({100}, 1.0), 0.2) << "a busy thread still paints";
}

}  // namespace
