// The names benchmark: N labels created at one place on the form, each then
// renamed to a name of B bytes (its caption follows the name), with a
// `get Form1 Caption` after every tenth rename; then a stream of them for a
// while (the paintings the renames left to do hold it up), and, once the
// server is idle, single ones. Each label is laid out and painted with its
// caption, so long names cost what their captions cost.
//
// Baseline: the same with names of 8 bytes in the same run. Target: one
// get after 1,000 labels renamed to 100,000-byte names within 2x of the
// same after 1,000 short names (median).
#include "NamesBench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {
namespace {

struct TNamesResult {
  std::size_t nameBytes = 0;
  double renameMicros = 0;       // median round trip of a rename
  double longestDuringMs = 0;    // the longest rename or get, up to the end of the stream
  double firstAfterMicros = 0;   // the get right after the last rename
  double getAfterMicros = 0;     // median of the gets once the server is idle
  bool clean = true;
};

// Waits until the server spends less than 2% of a CPU (at most 60 s).
void Settle(const TCpuMeter& meter) {
  for (int i = 0; i < 600; ++i) {
    const long long before = meter.Read();
    usleep(100000);
    if (meter.Read() - before < 2000000) return;
  }
}

std::string NameOf(int i, std::size_t bytes) {
  std::string name = "N" + std::to_string(i) + "_";
  if (name.size() < bytes) name += std::string(bytes - name.size(), 'a');
  return name;
}

bool Measure(const TServerSetup& setup, int widgets, std::size_t bytes, int samples, double windowMs,
             TNamesResult& result) {
  TChild child;
  TClient client;
  if (!StartServer(setup, child, client)) return false;
  TCpuMeter meter;
  meter.Open(child.pid);
  result.nameBytes = bytes;
  for (int i = 1; i <= widgets; ++i) {
    if (client.Exchange("create TLabel {Left=0,Top=0}", nullptr, 60000) != "Label" + std::to_string(i) + "\r\n")
      result.clean = false;
  }
  Settle(meter);
  std::vector<double> renames;
  double longest = 0;
  for (int i = 1; i <= widgets; ++i) {
    double t = 0;
    if (client.Exchange("set Label" + std::to_string(i) + " Name=" + NameOf(i, bytes), &t, 60000) != "OK\r\n")
      result.clean = false;
    renames.push_back(t);
    longest = std::max(longest, t);
    if (i % 10 != 0 && i != widgets) continue;
    if (client.Exchange("get Form1 Caption", &t, 60000) != "Caption=Form1\r\n") result.clean = false;
    if (i == widgets) result.firstAfterMicros = t;
    longest = std::max(longest, t);
  }
  for (const double end = NowMicros() + windowMs * 1000; NowMicros() < end;) {
    double t = 0;
    if (client.Exchange("get Form1 Caption", &t, 60000) != "Caption=Form1\r\n") result.clean = false;
    longest = std::max(longest, t);
  }
  Settle(meter);
  std::vector<double> gets;
  for (int k = 0; k < samples; ++k) {
    double t = 0;
    if (client.Exchange("get Form1 Caption", &t, 60000) != "Caption=Form1\r\n") result.clean = false;
    gets.push_back(t);
    usleep(2000);
  }
  StopServer(child, client);
  result.renameMicros = Summarize(renames).median;
  result.longestDuringMs = longest / 1000;
  result.getAfterMicros = Summarize(gets).median;
  return true;
}

}  // namespace

int Names(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int widgets = static_cast<int>(options.GetInt("widgets", 1000));
  const auto bytes = static_cast<std::size_t>(options.GetInt("name-bytes", 100000));
  const int samples = static_cast<int>(options.GetInt("samples", 200));
  const double windowMs = static_cast<double>(options.GetInt("window", 10000));
  std::printf("Names: %d labels at one place, each renamed (its caption follows), a get Form1 Caption after every"
              " tenth rename and for %.0f ms after the last, then %d gets once the server is idle; names of %zu"
              " bytes against 8; platform %s\n",
              widgets, windowMs, samples, bytes, options.Get("platform", "offscreen").c_str());
  TNamesResult shortNames, longNames;
  if (!Measure(setup, widgets, 8, samples, windowMs, shortNames)) return 2;
  if (!Measure(setup, widgets, bytes, samples, windowMs, longNames)) return 2;
  const std::vector<int> widths{12, 14, 18, 22, 18};
  PrintRow({"name bytes", "rename us", "longest reply ms", "get after last us", "get idle us (med)"}, widths);
  for (const TNamesResult* r : {&shortNames, &longNames})
    PrintRow({std::to_string(r->nameBytes), Fixed(r->renameMicros), Fixed(r->longestDuringMs, 2),
              Fixed(r->firstAfterMicros), Fixed(r->getAfterMicros)},
             widths);
  PrintRow({"long/short", Ratio(longNames.renameMicros, shortNames.renameMicros),
            Ratio(longNames.longestDuringMs, shortNames.longestDuringMs),
            Ratio(longNames.firstAfterMicros, shortNames.firstAfterMicros),
            Ratio(longNames.getAfterMicros, shortNames.getAfterMicros)},
           widths);
  const double ratio = longNames.getAfterMicros / shortNames.getAfterMicros;
  std::printf("target get Form1 Caption after %d long names within 2x of short names (median): %s (%.2fx)\n",
              widgets, ratio <= 2 ? "met" : "NOT met", ratio);
  std::printf("longest reply with long names: %.1f ms (the paintings of %d stacked long captions)\n",
              longNames.longestDuringMs, widgets);
  const bool clean = shortNames.clean && longNames.clean;
  if (!clean) std::printf("!! unexpected replies\n");
  return clean ? 0 : 1;
}

}  // namespace bench
