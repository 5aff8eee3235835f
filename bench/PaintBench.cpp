// The paint benchmark: N buttons created all at one place on the form
// (stacked: Qt paints them one level of recursion per widget), then repeated
// paintings of all of them, each started by a change to the bottom button's
// caption (its region holds every button above it). While the server paints
// it reads nothing, so a stream of `get Form1 Left` sent right after the
// change measures it: the longest round trip of the stream is the longest
// painting (plus one instruction). The stream lasts long enough for the
// painting that the pacer puts off (toolkit/controls/PaintPacer.h). The same
// is measured for the form hidden and shown again (`set Form1 Visible=0`,
// `Visible=1`), which shows every widget again before painting them.
//
// Baseline: the smallest N in the same run. Target: the longest painting
// with 10,000 stacked widgets (the most that can exist) under 1 s.
#include "PaintBench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace bench {
namespace {

struct TPaintResult {
  int size = 0;
  double longestMs = 0;       // longest round trip of the probes after a caption change
  double longestShownMs = 0;  // the same after the form was hidden and shown
  double medianProbeMs = 0;   // a probe's usual round trip, for scale
  bool clean = true;
};

std::vector<int> Sizes(const std::string& list) {
  std::vector<int> sizes;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');)
    if (!item.empty()) sizes.push_back(std::stoi(item));
  return sizes;
}

// Waits until the server spends less than 2% of a CPU (at most 60 s).
void Settle(const TCpuMeter& meter) {
  for (int i = 0; i < 600; ++i) {
    const long long before = meter.Read();
    usleep(100000);
    if (meter.Read() - before < 2000000) return;
  }
}

// Probes for `windowMs`; returns the round trips in microseconds.
std::vector<double> Probe(TClient& client, double windowMs, bool& clean) {
  std::vector<double> trips;
  const double end = NowMicros() + windowMs * 1000;
  while (NowMicros() < end) {
    double t = 0;
    if (client.Exchange("get Form1 Left", &t, 60000).rfind("Left=", 0) != 0) clean = false;
    trips.push_back(t);
  }
  return trips;
}

bool Measure(const TServerSetup& setup, int size, int repaints, double windowMs, TPaintResult& result) {
  TChild child;
  TClient client;
  if (!StartServer(setup, child, client)) return false;
  TCpuMeter meter;
  meter.Open(child.pid);
  result.size = size;
  for (int i = 1; i <= size; ++i) {
    if (client.Exchange("create TButton {Caption=b,Left=10,Top=10}", nullptr, 60000) !=
        "Button" + std::to_string(i) + "\r\n")
      result.clean = false;
  }
  Settle(meter);
  std::vector<double> all;
  double longest = 0, longestShown = 0;
  for (int k = 0; k < 2 * repaints; ++k) {
    const bool shown = k % 2 == 1;
    if (!shown) {
      if (client.Exchange("set Button1 Caption=c" + std::to_string(k), nullptr, 60000) != "OK\r\n") result.clean = false;
    } else {
      if (client.Exchange("set Form1 Visible=0", nullptr, 60000) != "OK\r\n") result.clean = false;
      if (client.Exchange("set Form1 Visible=1", nullptr, 60000) != "OK\r\n") result.clean = false;
    }
    const std::vector<double> trips = Probe(client, windowMs, result.clean);
    double& most = shown ? longestShown : longest;
    for (double t : trips) most = std::max(most, t);
    all.insert(all.end(), trips.begin(), trips.end());
    Settle(meter);
  }
  StopServer(child, client);
  result.longestMs = longest / 1000;
  result.longestShownMs = longestShown / 1000;
  result.medianProbeMs = Summarize(all).median / 1000;
  return true;
}

}  // namespace

int Paint(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const std::vector<int> sizes = Sizes(options.Get("sizes", "100,10000"));
  const int repaints = static_cast<int>(options.GetInt("repaints", 3));
  const double windowMs = static_cast<double>(options.GetInt("window", 6000));
  std::printf("Paint: N buttons stacked at one place; %d paintings of all of them after a changed caption of the"
              " bottom one, and as many after the form was hidden and shown, each followed by %.0f ms of"
              " get Form1 Left; platform %s\n",
              repaints, windowMs, options.Get("platform", "offscreen").c_str());
  std::vector<TPaintResult> results;
  bool clean = true;
  for (int size : sizes) {
    TPaintResult r;
    if (!Measure(setup, size, repaints, windowMs, r)) return 2;
    clean = clean && r.clean;
    results.push_back(r);
  }
  const std::vector<int> widths{8, 18, 22, 16};
  PrintRow({"N", "longest paint ms", "longest shown again ms", "probe ms (med)"}, widths);
  for (const TPaintResult& r : results)
    PrintRow({std::to_string(r.size), Fixed(r.longestMs), Fixed(r.longestShownMs), Fixed(r.medianProbeMs, 3)},
             widths);
  if (results.size() >= 2) {
    const TPaintResult& a = results.front();
    const TPaintResult& b = results.back();
    std::printf("longest painting at %d vs %d: %s; shown again: %s\n", b.size, a.size,
                Ratio(b.longestMs, a.longestMs).c_str(), Ratio(b.longestShownMs, a.longestShownMs).c_str());
    std::printf("target longest painting with %d stacked widgets < 1000 ms: %s (%.1f ms)\n", b.size,
                b.longestMs < 1000 ? "met" : "NOT met", b.longestMs);
  }
  if (!clean) std::printf("!! unexpected replies\n");
  return clean ? 0 : 1;
}

}  // namespace bench
