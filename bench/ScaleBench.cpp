// The scale benchmark: N widgets created one instruction at a time, then
// random `set` and `get` of their captions, then all destroyed in random
// order, for several N and in several layouts:
//
//   grid      buttons each in a place of its own on a grid of 100 columns:
//             the first rows and columns inside the form, the rest beyond its
//             edges, so that almost nothing is painted;
//   labels    labels at the default place (`create TLabel {Caption=L<i>}`),
//             all stacked in the form's top left corner;
//   stacked   buttons all at one place on the form;
//   onscreen  buttons on a grid of 24 by 20 places inside the form, taken in
//             turn, so that every place holds N/480 buttons and neighbours overlap.
//
// For every phase it prints the round trip (median and mean) and the
// server's CPU time per instruction; the baseline is the smallest N of the
// same layout in the same run. In the shown layouts the set and get are
// repeated with the form hidden (`set Form1 Visible=0`, nothing painted):
// the CPU time beside that of the shown form is painting's share of the
// server's CPU under a steady stream of instructions.
#include "ScaleBench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace bench {
namespace {

struct TLayout {
  std::string name;
  std::string description;
  std::string namePrefix;                  // the name a created widget gets, before its number
  std::function<std::string(int)> create;  // the instruction that creates the i-th widget (from 1)
  bool shown;                              // the widgets lie on the form's visible area
};

std::vector<TLayout> Layouts() {
  return {
      {"grid", "buttons each in a place of its own, most beyond the form's edges", "Button",
       [](int i) {
         return "create TButton {Caption=b,Left=" + std::to_string((i % 100) * 80) +
                ",Top=" + std::to_string((i / 100) * 30) + "}";
       },
       false},
      {"labels", "labels at the default place, all stacked", "Label",
       [](int i) { return "create TLabel {Caption=L" + std::to_string(i) + "}"; }, true},
      {"stacked", "buttons all at one place (Left=10,Top=10)", "Button",
       [](int) { return std::string("create TButton {Caption=b,Left=10,Top=10}"); }, true},
      {"onscreen", "buttons on 24x20 places inside the form, taken in turn", "Button",
       [](int i) {
         const int place = (i - 1) % 480;
         return "create TButton {Caption=b,Left=" + std::to_string((place % 24) * 12) +
                ",Top=" + std::to_string((place / 24) * 10) + "}";
       },
       true},
  };
}

// Round trips and CPU time of one phase (all its instructions).
struct TPhase {
  TSummary trip;
  double cpuMicros = 0;  // server CPU per instruction, mean
};

struct TScaleResult {
  int size = 0;
  TPhase create, get, set, destroy;
  double hiddenCpuMicros = 0;  // CPU per set and get with the form hidden (shown layouts)
  double kibPerWidget = 0;
};

std::vector<int> SizesFrom(const std::string& list) {
  std::vector<int> sizes;
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ','))
    if (!item.empty()) sizes.push_back(std::stoi(item));
  return sizes;
}

class TScaleRun {
 public:
  TScaleRun(const TOptions& options) : setup_(ServerSetupFrom(options)), random_(1500) {
    samples_ = static_cast<int>(options.GetInt("samples", 2000));
  }

  // One server, one layout, `size` widgets. False when the server did not start.
  bool Measure(const TLayout& layout, int size, TScaleResult& result) {
    TChild child;
    TClient client;
    if (!StartServer(setup_, child, client)) return false;
    TCpuMeter meter;
    meter.Open(child.pid);
    // Settle the allocator and Qt's caches with one widget made and gone.
    Expect("warm", client.Exchange(layout.create(1)), layout.namePrefix + "1\r\n");
    Expect("warm", client.Exchange("destroy " + layout.namePrefix + "1 x"), "Widget destroyed\r\n");
    const long before = ResidentKiB(child.pid);
    std::vector<double> create, get, set, destroy;
    long long cpu = meter.Read();
    for (int i = 1; i <= size; ++i) {
      const std::string text = layout.create(i);
      double t = 0;
      Expect(text, client.Exchange(text, &t), layout.namePrefix + std::to_string(i) + "\r\n");
      create.push_back(t);
    }
    result.create.cpuMicros = CpuPerInstruction(meter, cpu, size);
    const long after = ResidentKiB(child.pid);
    // The painting the creates left behind is done before the next phase,
    // which then measures its own.
    Settle(meter);
    SetAndGet(layout, size, client, meter, result.set, result.get, &set, &get);
    if (layout.shown) {
      // The same stream with the form hidden, where nothing is painted: the
      // difference is painting's share of the CPU.
      Expect("hide", client.Exchange("set Form1 Visible=0"), "OK\r\n");
      Settle(meter);
      TPhase hiddenSet, hiddenGet;
      SetAndGet(layout, size, client, meter, hiddenSet, hiddenGet, nullptr, nullptr);
      result.hiddenCpuMicros = hiddenSet.cpuMicros + hiddenGet.cpuMicros;
      Expect("show", client.Exchange("set Form1 Visible=1"), "OK\r\n");
      Settle(meter);
    }
    Settle(meter);
    std::vector<int> order(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), random_);
    cpu = meter.Read();
    for (int i : order) {
      const std::string text = "destroy " + layout.namePrefix + std::to_string(i) + " x";
      double t = 0;
      Expect(text, client.Exchange(text, &t), "Widget destroyed\r\n");
      destroy.push_back(t);
    }
    result.destroy.cpuMicros = CpuPerInstruction(meter, cpu, size);
    StopServer(child, client);
    result.size = size;
    result.create.trip = Summarize(create);
    result.get.trip = Summarize(get);
    result.set.trip = Summarize(set);
    result.destroy.trip = Summarize(destroy);
    result.kibPerWidget = static_cast<double>(after - before) / size;
    return true;
  }

  // Resident memory through many create/destroy cycles of one button.
  bool Cycles(long cycles) {
    TChild child;
    TClient client;
    if (!StartServer(setup_, child, client)) return false;
    std::printf("\nCreate/destroy cycles (one button made and destroyed per cycle):\n");
    const long checkpoint = std::max(1L, cycles / 10);
    long start = 0, warmed = 0;
    std::vector<double> times;
    for (long c = 0; c <= cycles; ++c) {
      if (c % checkpoint == 0) {
        const long rss = ResidentKiB(child.pid);
        if (c == 0) start = rss;
        if (c == checkpoint) warmed = rss;
        std::printf("  after %7ld cycles: VmRSS %ld KiB\n", c, rss);
      }
      if (c == cycles) break;
      double t1 = 0, t2 = 0;
      Expect("cycle create", client.Exchange("create TButton {Caption=c,Left=5,Top=5}", &t1), "Button1\r\n");
      Expect("cycle destroy", client.Exchange("destroy Button1 x", &t2), "Widget destroyed\r\n");
      times.push_back(t1 + t2);
    }
    const long end = ResidentKiB(child.pid);
    StopServer(child, client);
    const TSummary s = Summarize(times);
    // The first checkpoint's worth of cycles warms Qt's caches (style, fonts)
    // and the allocator up; flatness is judged from there to the end.
    const long span = cycles - checkpoint;
    std::printf("RSS before the first cycle %ld KiB; start (after %ld cycles) %ld KiB, end %ld KiB: %+ld KiB over %ld"
                " cycles (%.3f bytes per cycle); cycle median %.1f us\n",
                start, checkpoint, warmed, end, end - warmed, span,
                span > 0 ? 1024.0 * static_cast<double>(end - warmed) / static_cast<double>(span) : 0.0, s.median);
    return true;
  }

  int samples() const { return samples_; }
  bool Clean() const {
    if (mismatches_) std::printf("!! %ld unexpected replies; first: %s\n", mismatches_, firstMismatch_.c_str());
    return mismatches_ == 0;
  }

 private:
  void Expect(const std::string& text, const std::string& reply, const std::string& want) {
    if (reply != want && mismatches_++ == 0) firstMismatch_ = "[" + text + "] -> [" + reply + "]";
  }

  // Waits until the server spends less than 2% of a CPU (at most 30 s).
  static void Settle(const TCpuMeter& meter) {
    for (int i = 0; i < 300; ++i) {
      const long long before = meter.Read();
      usleep(100000);
      if (meter.Read() - before < 2000000) return;
    }
  }

  // `samples_` random pairs of set and get of captions; the CPU time of each
  // set runs to the sending of its get (a set is answered before its value
  // is written). Round trips go to `setTrips` and `getTrips` when given.
  void SetAndGet(const TLayout& layout, int size, TClient& client, const TCpuMeter& meter, TPhase& setPhase,
                 TPhase& getPhase, std::vector<double>* setTrips, std::vector<double>* getTrips) {
    std::uniform_int_distribution<int> pick(1, size);
    long long setCpu = 0, getCpu = 0;
    for (int k = 0; k < samples_; ++k) {
      const std::string name = layout.namePrefix + std::to_string(pick(random_));
      double t = 0;
      long long cpu = meter.Read();
      const std::string text = "set " + name + " Caption=s" + std::to_string(k);
      Expect(text, client.Exchange(text, &t), "OK\r\n");
      if (setTrips) setTrips->push_back(t);
      const long long now = meter.Read();
      setCpu += now - cpu;
      const std::string query = "get " + name + " Caption";
      Expect(query, client.Exchange(query, &t), "Caption=s" + std::to_string(k) + "\r\n");
      if (getTrips) getTrips->push_back(t);
      getCpu += meter.Read() - now;
    }
    setPhase.cpuMicros = samples_ ? static_cast<double>(setCpu) / 1000 / samples_ : 0;
    getPhase.cpuMicros = samples_ ? static_cast<double>(getCpu) / 1000 / samples_ : 0;
  }

  static double CpuPerInstruction(const TCpuMeter& meter, long long since, int count) {
    return count ? static_cast<double>(meter.Read() - since) / 1000 / count : 0;
  }

  TServerSetup setup_;
  std::mt19937 random_;
  int samples_ = 0;
  long mismatches_ = 0;
  std::string firstMismatch_;
};

std::string Cell(const TPhase& p) { return Fixed(p.trip.median) + " (" + Fixed(p.trip.mean) + ")"; }

std::string RatioCell(const TPhase& x, const TPhase& y) {
  return Ratio(x.trip.median, y.trip.median) + " (" + Ratio(x.trip.mean, y.trip.mean) + ")";
}

void PrintLayout(const TLayout& layout, const std::vector<TScaleResult>& results) {
  std::printf("\n--- %s: %s\n", layout.name.c_str(), layout.description.c_str());
  const std::vector<int> widths{13, 16, 16, 16, 16, 8, 8, 8, 8, 8};
  PrintRow({"N", "create", "get", "set", "destroy", "cpu cr", "cpu get", "cpu set", "cpu de", "KiB/w"}, widths);
  for (const TScaleResult& r : results)
    PrintRow({std::to_string(r.size), Cell(r.create), Cell(r.get), Cell(r.set), Cell(r.destroy),
              Fixed(r.create.cpuMicros), Fixed(r.get.cpuMicros), Fixed(r.set.cpuMicros), Fixed(r.destroy.cpuMicros),
              Fixed(r.kibPerWidget, 2)},
             widths);
  if (results.size() < 2) return;
  const TScaleResult& a = results.front();
  const TScaleResult& b = results.back();
  PrintRow({std::to_string(b.size) + "/" + std::to_string(a.size), RatioCell(b.create, a.create),
            RatioCell(b.get, a.get), RatioCell(b.set, a.set), RatioCell(b.destroy, a.destroy),
            Ratio(b.create.cpuMicros, a.create.cpuMicros), Ratio(b.get.cpuMicros, a.get.cpuMicros),
            Ratio(b.set.cpuMicros, a.set.cpuMicros), Ratio(b.destroy.cpuMicros, a.destroy.cpuMicros), ""},
           widths);
  auto met = [](bool ok) { return ok ? "met" : "NOT met"; };
  const double create = b.create.trip.median / a.create.trip.median;
  if (layout.name == "grid") {
    double worst = 0;
    for (auto [x, y] : {std::pair{b.create, a.create}, {b.get, a.get}, {b.set, a.set}, {b.destroy, a.destroy}})
      worst = std::max(worst, x.trip.median / y.trip.median);
    const double destroy = b.destroy.trip.median / a.destroy.trip.median;
    std::printf("target %d vs %d <= 1.3x per instruction (medians): %s (worst %.2fx)\n", b.size, a.size,
                met(worst <= 1.3), worst);
    std::printf("target destroy at %d <= 1.3x its cost at %d (median): %s (%.2fx)\n", b.size, a.size,
                met(destroy <= 1.3), destroy);
    std::printf("resident memory per widget at N=%d: %.2f KiB (peer ~8 KB per button; aim <= 4 KiB: %s)\n", b.size,
                b.kibPerWidget, met(b.kibPerWidget <= 4.0));
    return;
  }
  std::printf("target create at %d <= 1.5x per widget at %d (median): %s (%.2fx; mean %.2fx)\n", b.size, a.size,
              met(create <= 1.5), create, b.create.trip.mean / a.create.trip.mean);
  if (layout.name == "onscreen") {
    const double set = b.set.trip.median / a.set.trip.median;
    std::printf("target set Caption at %d shown widgets <= 2x at %d (median): %s (%.2fx)\n", b.size, a.size,
                met(set <= 2), set);
  }
}

// Painting's share of the server's CPU under a steady stream of set and get:
// the CPU per pair with the form shown beside the same with it hidden.
void PrintPaintShare(const std::map<std::string, std::vector<TScaleResult>>& byLayout) {
  std::printf("\nPainting's share of the server's CPU under a stream of set and get (form shown vs hidden):\n");
  for (const auto& [name, results] : byLayout)
    for (const TScaleResult& r : results) {
      if (r.hiddenCpuMicros <= 0) continue;
      const double shown = r.set.cpuMicros + r.get.cpuMicros;
      std::printf("  %-9s N=%-6d %.1f us per set+get shown, %.1f hidden: painting %.0f%% of the CPU\n", name.c_str(),
                  r.size, shown, r.hiddenCpuMicros, shown > 0 ? 100 * (shown - r.hiddenCpuMicros) / shown : 0.0);
    }
}

}  // namespace

int Scale(const TOptions& options) {
  TScaleRun run(options);
  const std::vector<int> gridSizes = SizesFrom(options.Get("sizes", "100,1000,10000"));
  const std::vector<int> shownSizes = SizesFrom(options.Get("visible-sizes", "100,1000,10000"));
  std::vector<std::string> wanted;
  {
    std::stringstream list(options.Get("layouts", "grid,labels,stacked,onscreen"));
    std::string item;
    while (std::getline(list, item, ',')) wanted.push_back(item);
  }
  std::printf("Scale: N widgets created one at a time, %d random set and get of their captions, all destroyed in"
              " random order; platform %s\nround trips in microseconds, median (mean); cpu: the server's CPU time"
              " per instruction in microseconds (mean); ratios: largest N against the smallest\n",
              run.samples(), options.Get("platform", "offscreen").c_str());
  std::map<std::string, std::vector<TScaleResult>> byLayout;
  for (const TLayout& layout : Layouts()) {
    if (std::find(wanted.begin(), wanted.end(), layout.name) == wanted.end()) continue;
    std::vector<TScaleResult>& results = byLayout[layout.name];
    for (int size : layout.shown ? shownSizes : gridSizes) {
      TScaleResult result;
      if (!run.Measure(layout, size, result)) return 2;
      results.push_back(result);
    }
    PrintLayout(layout, results);
  }
  PrintPaintShare(byLayout);
  const long cycles = options.GetInt("cycles", 100000);
  if (cycles > 0 && !run.Cycles(cycles)) return 2;
  return run.Clean() ? 0 : 1;
}

}  // namespace bench
