#pragma once
// TPaintPacer: decides when the form's window may paint again, from the cost
// of its recent paintings.
//
// A painting repaints every control under the changed region, so with
// thousands of controls stacked in one place it takes longer than a display
// frame; painting between every two instructions of a client would then make
// a series of creates grow with the square of their number. So after a
// painting that took T the next one waits until the painting thread has
// spent kGapPerCost times T of CPU time on other work; when the thread is
// mostly idle (less than a quarter of the time at work since the pacer last
// looked), kGapPerCost times T on the clock are enough. And it never starts
// within a display frame of the last one's start. Painting thus takes at
// most a quarter of the CPU time of a busy server and at most a quarter of
// the time of an idle one. Ordinary forms, whose paintings are far shorter
// than a frame, are painted once a frame, and after a quiet spell a change
// is painted at once.
#include <cstdint>
#include <functional>

class TPaintPacer {
 public:
  // Nanosecond clocks: the time of day (monotonic) and the CPU time of the
  // thread that paints.
  using TClock = std::function<int64_t()>;
  TPaintPacer(TClock wall, TClock cpu);
  // The real clocks.
  TPaintPacer();

  static constexpr int64_t kGapPerCost = 3;

  // Nanoseconds on the wall clock until a painting may start; 0: now. Ask
  // again when they have passed (the answer may then be to wait longer):
  // each look also notes how busy the thread was since the last one.
  int64_t NanosUntilDue(int64_t frameNanos);
  // Around every painting.
  void PaintStarted();
  void PaintEnded();

 private:
  TClock wall_, cpu_;
  bool painted_ = false;
  int64_t startWall_ = 0, startCpu_ = 0;  // of the painting under way or the last one
  int64_t endWall_ = 0, endCpu_ = 0;      // of the last painting
  int64_t lookWall_ = 0, lookCpu_ = 0;    // when the pacer last looked (or the last painting ended)
  // The last painting's cost. (The lesser of the last two would let a
  // cheap and a costly painting in turn take more than their share.)
  int64_t wallCost_ = 0, cpuCost_ = 0;
};
