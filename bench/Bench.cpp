// The server's benchmarks. Each one starts the server it measures (and the
// baselines it compares with) as child processes, so it must run where port
// 1500 is free: bench/run puts it in a network namespace of its own.
//
//   tobrel-bench roundtrip --server PATH --floor PATH [--qtfloor PATH] [--rounds N] [--iterations N]
//   tobrel-bench scale     --server PATH [--layouts L,...] [--sizes N,...] [--visible-sizes N,...] [--samples N] [--cycles N]
//   tobrel-bench large     --server PATH --floor PATH [--reps N]
//   tobrel-bench startup   --server PATH --floor PATH [--qtfloor PATH] [--starts N]
//   tobrel-bench logshare  --server PATH --floor PATH --disk DIR --tmpfs DIR [--null DIR] [--rounds N]
//   tobrel-bench compare   --server PATH --other PATH --floor PATH [--rounds N]
//   tobrel-bench paint     --server PATH [--sizes N,...] [--repaints N] [--window MS]
//   tobrel-bench names     --server PATH [--widgets N] [--name-bytes N] [--samples N] [--window MS]
//   tobrel-bench json      --server PATH [--rounds N] [--iterations N] [--batches N] [--batch N]
//
// Common options: --workdir DIR (the server's working directory, where its
// log lands), --platform offscreen|xvfb (xvfb: QT_QPA_PLATFORM=xcb, the
// caller provides DISPLAY).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ConnectionsBench.h"
#include "JsonBench.h"
#include "NamesBench.h"
#include "PaintBench.h"
#include "ScaleBench.h"

using namespace bench;

namespace {

// One server the mix is sent to: the server under test checks every reply,
// a floor answers "OK\r\n" to everything. With a CPU meter, the server's CPU
// time from one instruction's sending to the next one's is recorded under
// the first one's kind. A set is answered before its values are written, so
// part of that work can fall into the figure of the instruction after it;
// the figure of the whole mix holds everything.
struct TTarget {
  std::string label;
  TClient* client;
  bool checked;  // the server under test: replies must be exact
  TSamples samples;
  long mismatches = 0;
  std::string firstMismatch;
  TCpuMeter cpuMeter{};
  TSamples cpu{};  // nanoseconds per instruction, by kind
  long long lastCpu = -1;
  std::string pendingKind{};  // the recorded instruction whose CPU time is still open
};

// Closes the CPU time of the instruction sent last, reading the meter now.
void CloseCpu(TTarget& target) {
  if (!target.cpuMeter.IsOpen()) return;
  const long long now = target.cpuMeter.Read();
  if (!target.pendingKind.empty() && target.lastCpu >= 0) target.cpu.Add(target.pendingKind, double(now - target.lastCpu));
  target.pendingKind.clear();
  target.lastCpu = now;
}

// Sends one instruction, records its round trip under `kind` and, for the
// server under test, compares the reply with `expected`.
void Step(TTarget& target, const std::string& kind, const std::string& text, const std::string& expected,
          bool record) {
  CloseCpu(target);
  if (record) target.pendingKind = kind;
  double micros = 0;
  const std::string reply = target.client->Exchange(text, &micros);
  if (record) target.samples.Add(kind, micros);
  const std::string& want = target.checked ? expected : std::string("OK\r\n");
  if (reply != want) {
    if (target.mismatches++ == 0) {
      std::string& note = target.firstMismatch;
      note.append("[").append(text, 0, 80).append("] -> [").append(reply, 0, 80);
      note.append("] expected [").append(want, 0, 80).append("]");
    }
  }
}

// The widgets one round of the mix creates, in order. On a server whose list
// is empty they are named Button1, Label2, ListBox3, Edit4, Memo5, CheckBox6.
struct TWidgetSpec {
  const char* cls;
  const char* props;
  const char* name;
};
const TWidgetSpec kMixWidgets[] = {
    {"TButton", "{Caption=Go,Left=10,Top=10}", "Button1"},
    {"TLabel", "{Caption=Hello,Left=10,Top=80}", "Label2"},
    {"TListBox", "{Left=160,Top=10,Width=90,Height=80}", "ListBox3"},
    {"TEdit", "{Text=abc,Left=10,Top=110}", "Edit4"},
    {"TMemo", "{Left=160,Top=110,Width=90,Height=60}", "Memo5"},
    {"TCheckBox", "{Caption=Tick,Left=10,Top=150}", "CheckBox6"},
};

// One round of the realistic mix: create the widgets, then `iterations`
// times each kind of set and get on captions, positions, texts and list
// items, then destroy them all. The widgets do not overlap.
void MixRound(TTarget& target, int iterations, bool record) {
  for (const TWidgetSpec& w : kMixWidgets)
    Step(target, "create", std::string("create ") + w.cls + " " + w.props, std::string(w.name) + "\r\n", record);
  for (int i = 0; i < iterations; ++i) {
    const std::string n = std::to_string(i);
    // The button moves within its own corner of the form, as on a real form
    // where controls do not overlap.
    const std::string x = std::to_string(10 + i % 47), y = std::to_string(10 + i % 31);
    Step(target, "set Caption", "set Button1 Caption=Go" + n, "OK\r\n", record);
    Step(target, "get Caption", "get Button1 Caption", "Caption=Go" + n + "\r\n", record);
    Step(target, "set Left,Top", "set Button1 {Left=" + x + ",Top=" + y + "}", "OK\r\n", record);
    Step(target, "get Left,Top", "get Button1 Left,Top", "Left=" + x + ",Top=" + y + "\r\n", record);
    Step(target, "set label", "set Label2 Caption=Hello" + n, "OK\r\n", record);
    Step(target, "get label", "get Label2 Caption", "Caption=Hello" + n + "\r\n", record);
    Step(target, "set Text", "set Edit4 Text=abc" + n, "OK\r\n", record);
    Step(target, "get Text", "get Edit4 Text", "Text=abc" + n + "\r\n", record);
    Step(target, "set items", "set ListBox3 Items.CommaText=\"red,green,blue,item" + n + "\"", "OK\r\n", record);
    Step(target, "get items", "get ListBox3 Items.CommaText", "\"Items.CommaText=red,green,blue,item" + n + "\"\r\n",
         record);
  }
  for (const TWidgetSpec& w : kMixWidgets)
    Step(target, "destroy", std::string("destroy ") + w.name + " x", "Widget destroyed\r\n", record);
  CloseCpu(target);
}

bool StartFloor(const std::string& binary, int port, TChild& child, TClient& client) {
  if (!child.Start({binary, std::to_string(port)}, "/", {"QT_QPA_PLATFORM=offscreen"})) return false;
  if (!client.Connect(static_cast<uint16_t>(port), 20000)) return false;
  return client.ReadReply() == "Tobrel Ready\r\n";
}

void StopFloor(TChild& child, TClient& client) {
  client.Send("quit");
  client.Close();
  child.WaitOrKill(3000);
}

bool ReportMismatches(const std::vector<TTarget*>& targets) {
  bool clean = true;
  for (TTarget* t : targets)
    if (t->mismatches) {
      clean = false;
      std::printf("!! %s: %ld unexpected replies; first: %s\n", t->label.c_str(), t->mismatches,
                  t->firstMismatch.c_str());
    }
  return clean;
}

// ---------------------------------------------------------------- roundtrip

int RoundTrip(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int rounds = static_cast<int>(options.GetInt("rounds", 5));
  const int iterations = static_cast<int>(options.GetInt("iterations", 500));
  const std::string qtFloorBinary = options.Get("qtfloor", "");

  TChild floorChild, qtChild, serverChild;
  TClient floorClient, qtClient, serverClient;
  if (!StartFloor(options.Get("floor", ""), 1501, floorChild, floorClient)) {
    std::fprintf(stderr, "floor server did not start\n");
    return 2;
  }
  const bool withQt = !qtFloorBinary.empty() && StartFloor(qtFloorBinary, 1502, qtChild, qtClient);
  if (!StartServer(setup, serverChild, serverClient)) return 2;

  TTarget floorTarget{"floor", &floorClient, false, {}, 0, {}};
  TTarget qtTarget{"qt floor", &qtClient, false, {}, 0, {}};
  TTarget serverTarget{"tobrel", &serverClient, true, {}, 0, {}};
  std::vector<TTarget*> targets{&floorTarget};
  if (withQt) targets.push_back(&qtTarget);
  targets.push_back(&serverTarget);
  floorTarget.cpuMeter.Open(floorChild.pid);
  if (withQt) qtTarget.cpuMeter.Open(qtChild.pid);
  serverTarget.cpuMeter.Open(serverChild.pid);

  // Round 0 warms every server up and is not counted. The servers take turns
  // round by round, in a rotating order, so drift of the machine spreads over all.
  for (int round = 0; round <= rounds; ++round)
    for (size_t k = 0; k < targets.size(); ++k)
      MixRound(*targets[(k + static_cast<size_t>(round)) % targets.size()], iterations, round > 0);

  const long rss = ResidentKiB(serverChild.pid);
  StopServer(serverChild, serverClient);
  if (withQt) StopFloor(qtChild, qtClient);
  StopFloor(floorChild, floorClient);

  std::printf("Round trip, one instruction at a time over loopback (TCP_NODELAY); %d rounds of %d iterations;"
              " platform %s; server log in %s\n",
              rounds, iterations, options.Get("platform", "offscreen").c_str(), setup.workDir.c_str());
  std::printf("floor: single-threaded epoll server answering every read with \"OK\\r\\n\"%s\n",
              withQt ? "; qt floor: the same in a Qt Widgets program through QSocketNotifier" : "");
  std::printf("all times in microseconds; round trips as median, p99 and max; cpu: the server's CPU time per"
              " instruction (mean), own: the server's minus the floor's\n\n");
  std::vector<int> widths{14, 7, 8, 8, 8, 8, 8, 9, 9, 7, 7, 7, 7};
  std::vector<std::string> head{"kind",    "count",    "floor",  "qtfloor", "median", "p99", "max",
                                "x floor", "p99 x fl", "cpu fl", "cpu qt",  "cpu",    "own"};
  PrintRow(head, widths);
  double worstKind = 0;
  std::string worstKindName;
  auto row = [&](const std::string& name, const std::vector<double>& fl, const std::vector<double>& qt,
                 const std::vector<double>& sv, const std::vector<double>& cpuFl, const std::vector<double>& cpuQt,
                 const std::vector<double>& cpuSv) {
    const TSummary f = Summarize(fl), q = Summarize(qt), s = Summarize(sv);
    const double cf = Summarize(cpuFl).mean / 1000, cq = Summarize(cpuQt).mean / 1000, cs = Summarize(cpuSv).mean / 1000;
    PrintRow({name, std::to_string(s.count), Fixed(f.median), withQt ? Fixed(q.median) : "-", Fixed(s.median),
              Fixed(s.p99), Fixed(s.max), Ratio(s.median, f.median), Ratio(s.p99, f.p99), Fixed(cf),
              withQt ? Fixed(cq) : "-", Fixed(cs), Fixed(cs - cf)},
             widths);
    return s.median / f.median;
  };
  for (const std::string& kind : serverTarget.samples.Kinds()) {
    const double r = row(kind, floorTarget.samples.Of(kind), qtTarget.samples.Of(kind), serverTarget.samples.Of(kind),
                         floorTarget.cpu.Of(kind), qtTarget.cpu.Of(kind), serverTarget.cpu.Of(kind));
    if (r > worstKind) worstKind = r, worstKindName = kind;
  }
  const TSummary f = Summarize(floorTarget.samples.All()), s = Summarize(serverTarget.samples.All());
  row("all", floorTarget.samples.All(), qtTarget.samples.All(), serverTarget.samples.All(), floorTarget.cpu.All(),
      qtTarget.cpu.All(), serverTarget.cpu.All());
  const double ownCpu = (Summarize(serverTarget.cpu.All()).mean - Summarize(floorTarget.cpu.All()).mean) / 1000;
  std::printf("\nfloor all: median %.1f p99 %.1f max %.1f", f.median, f.p99, f.max);
  if (withQt) {
    const TSummary q = Summarize(qtTarget.samples.All());
    std::printf("; qt floor all: median %.1f p99 %.1f max %.1f (%s of the floor)", q.median, q.p99, q.max,
                Ratio(q.median, f.median).c_str());
  }
  std::printf("\nserver resident memory at the end: %ld KiB\n\n", rss);
  std::printf("target median <= 1.5x floor (aim 1.3x): %s (%s)\n", s.median <= 1.5 * f.median ? "met" : "NOT met",
              Ratio(s.median, f.median).c_str());
  std::printf("target p99 <= 3x floor p99:             %s (%s)\n", s.p99 <= 3 * f.p99 ? "met" : "NOT met",
              Ratio(s.p99, f.p99).c_str());
  std::printf("target every kind <= 2x its floor:      %s (worst: %s at %.2fx)\n", worstKind <= 2 ? "met" : "NOT met",
              worstKindName.c_str(), worstKind);
  std::printf("target own CPU per instruction <= 10 us: %s (%.1f us: %.1f us of the server's minus %.1f of the floor)\n",
              ownCpu <= 10 ? "met" : "NOT met", ownCpu, Summarize(serverTarget.cpu.All()).mean / 1000,
              Summarize(floorTarget.cpu.All()).mean / 1000);
  return ReportMismatches(targets) ? 0 : 1;
}

// ---------------------------------------------------------------- large

// Comma-text of short numbered lines, `bytes` long, without blanks, commas
// or quotes inside the lines, so it travels between one pair of quotes.
std::string LinesOfSize(size_t bytes) {
  std::string text;
  text.reserve(bytes + 16);
  for (int i = 0; text.size() < bytes; ++i) {
    if (!text.empty()) text += ',';
    char line[16];
    std::snprintf(line, sizeof line, "L%06d", i);
    text += line;
  }
  text.resize(bytes);
  if (text.back() == ',') text.back() = 'x';
  return text;
}

int Large(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int reps = static_cast<int>(options.GetInt("reps", 20));
  const std::string prefix = "set Memo1 Lines.CommaText=\"";
  // The largest instruction that one read can hold: 262,144 bytes in all.
  const size_t largest = 262144 - prefix.size() - 1 - 64;
  const std::vector<std::pair<std::string, size_t>> sizes{
      {"1 KiB", 1024}, {"16 KiB", 16 * 1024}, {"64 KiB", 64 * 1024}, {"256 KiB", largest}};

  TChild floorChild, child;
  TClient floorClient, client;
  if (!StartFloor(options.Get("floor", ""), 1501, floorChild, floorClient)) return 2;
  if (!StartServer(setup, child, client)) return 2;
  if (client.Exchange("create TMemo {Left=10,Top=10,Width=200,Height=100}") != "Memo1\r\n") {
    std::fprintf(stderr, "memo not created\n");
    return 2;
  }
  std::printf("Large instructions: Lines.CommaText of a memo, set then read back with get; %d repetitions; "
              "platform %s\nmicroseconds, median\n\n",
              reps, options.Get("platform", "offscreen").c_str());
  std::vector<int> widths{9, 9, 10, 10, 10, 10, 9, 10, 6, 8};
  PrintRow({"size", "bytes", "floor set", "set (OK)", "+written", "get", "get/KiB", "total/KiB", "split", "fl split"},
           widths);
  double firstPerKiB = 0, lastPerKiB = 0, mediumPerKiB = 0;
  long failures = 0, unmeasured = 0;
  for (const auto& [label, bytes] : sizes) {
    const std::string lines = LinesOfSize(bytes);
    const std::string instruction = prefix + lines + "\"";
    const std::string expected = "\"Lines.CommaText=" + lines + "\"\r\n";
    std::vector<double> floorSet, set, settle, get;
    int split = 0, floorSplit = 0;
    for (int r = 0; r < reps + 1; ++r) {
      double tf = 0, ts = 0, tg = 0;
      const std::string fr = floorClient.Exchange(instruction, &tf);
      // A floor that got the instruction in more than one read answers more than once.
      std::string extra = floorClient.Drain(2);
      const std::string sr = client.Exchange(instruction, &ts);
      // "OK" goes out before the lines are written; a small instruction
      // right after it waits for that work, so the get is timed on its own.
      double tw = 0;
      const std::string wr = client.Exchange("get Memo1 Left", &tw, 20000);
      const std::string gr = client.Exchange("get Memo1 Lines.CommaText", &tg, 20000);
      const std::string late = client.Drain(2);  // nothing is expected here
      const bool ok = sr == "OK\r\n" && wr == "Left=10\r\n" && gr == expected && late.empty();
      if (!ok) ++split;
      if (fr != "OK\r\n" || !extra.empty()) ++floorSplit;
      if (r == 0 || !ok) continue;  // the first is warm-up
      floorSet.push_back(tf);
      set.push_back(ts);
      settle.push_back(tw);
      get.push_back(tg);
    }
    failures += split;
    if (set.empty()) ++unmeasured;
    const double kib = static_cast<double>(instruction.size()) / 1024.0;
    const TSummary fs = Summarize(floorSet), s = Summarize(set), w = Summarize(settle), g = Summarize(get);
    const double both = (s.median + w.median + g.median) / kib;
    if (firstPerKiB == 0) firstPerKiB = both;
    if (bytes == 16 * 1024) mediumPerKiB = both;
    lastPerKiB = both;
    PrintRow({label, std::to_string(instruction.size()), Fixed(fs.median), Fixed(s.median), Fixed(w.median),
              Fixed(g.median), Fixed(g.median / kib, 2), Fixed(both, 2), std::to_string(split),
              std::to_string(floorSplit)},
             widths);
  }
  StopServer(child, client);
  StopFloor(floorChild, floorClient);
  std::printf("\nset (OK): until the reply, sent before the lines are written; +written: the next small instruction,"
              " which waits for the writing; get: the lines read back; total: the three together\n");
  // At 1 KiB the fixed cost of an instruction weighs most; from 16 KiB on the
  // time per KiB shows the growth itself.
  std::printf("growth of the total time per KiB, largest vs 1 KiB: %s; largest vs 16 KiB: %s"
              " (linear: about 1.0x; met if <= 1.2x: %s)\n",
              Ratio(lastPerKiB, firstPerKiB).c_str(), Ratio(lastPerKiB, mediumPerKiB).c_str(),
              lastPerKiB <= 1.2 * mediumPerKiB ? "met" : "NOT met");
  std::printf("(split: instructions of the server that were not taken in one read or got a wrong reply; fl split:"
              " the same for the floor)\n");
  if (failures) std::printf("!! %ld exchanges were not one read per instruction or gave a wrong reply\n", failures);
  // Without framing, a read may come before the last segments of a large
  // write: splits are counted, not failed. A size without any whole
  // exchange has no figure at all.
  return unmeasured ? 1 : 0;
}

// ---------------------------------------------------------------- startup

// From just before fork to the greeting read on a connected socket.
double TimeToGreeting(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::vector<std::string>& env, uint16_t port, TChild& child, TClient& client) {
  const double start = NowMicros();
  if (!child.Start(argv, cwd, env)) return -1;
  for (;;) {
    if (client.Connect(port, 0)) break;
    if (!child.Running()) return -1;
    if (NowMicros() - start > 20e6) return -1;
    usleep(100);
  }
  if (client.ReadReply() != "Tobrel Ready\r\n") return -1;
  return NowMicros() - start;
}

int Startup(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int starts = static_cast<int>(options.GetInt("starts", 20));
  const std::string floor = options.Get("floor", ""), qtFloor = options.Get("qtfloor", "");
  std::vector<double> server, floorTimes, qtTimes;
  for (int i = 0; i < starts + 1; ++i) {  // the first start fills the page cache and is not counted
    {
      TChild child;
      TClient client;
      const double t = TimeToGreeting({setup.binary}, setup.workDir, setup.env, 1500, child, client);
      StopServer(child, client);
      if (t < 0) {
        std::fprintf(stderr, "server start %d failed\n", i);
        return 2;
      }
      if (i > 0) server.push_back(t);
    }
    {
      TChild child;
      TClient client;
      const double t = TimeToGreeting({floor, "1501"}, "/", {}, 1501, child, client);
      StopFloor(child, client);
      if (i > 0 && t > 0) floorTimes.push_back(t);
    }
    if (!qtFloor.empty()) {
      TChild child;
      TClient client;
      const double t = TimeToGreeting({qtFloor, "1502"}, "/", setup.env, 1502, child, client);
      StopFloor(child, client);
      if (i > 0 && t > 0) qtTimes.push_back(t);
    }
  }
  const TSummary s = Summarize(server), f = Summarize(floorTimes), q = Summarize(qtTimes);
  std::printf("Start-up: from exec to the greeting read on a connected socket, %d starts each; platform %s\n"
              "milliseconds\n\n",
              starts, options.Get("platform", "offscreen").c_str());
  std::vector<int> widths{26, 9, 9, 9};
  PrintRow({"program", "median", "p99", "max"}, widths);
  PrintRow({"floor (epoll, no Qt)", Fixed(f.median / 1000, 2), Fixed(f.p99 / 1000, 2), Fixed(f.max / 1000, 2)}, widths);
  if (!qtTimes.empty())
    PrintRow({"qt floor (window+notifier)", Fixed(q.median / 1000, 2), Fixed(q.p99 / 1000, 2), Fixed(q.max / 1000, 2)},
             widths);
  PrintRow({"tobrel", Fixed(s.median / 1000, 2), Fixed(s.p99 / 1000, 2), Fixed(s.max / 1000, 2)}, widths);
  std::printf("\ntobrel vs floor %s", Ratio(s.median, f.median).c_str());
  if (!qtTimes.empty())
    std::printf(", vs qt floor %s (+%.2f ms)", Ratio(s.median, q.median).c_str(), (s.median - q.median) / 1000);
  std::printf("\n");
  return 0;
}

// ---------------------------------------------------------------- logshare, compare

// The mix against two set-ups of the server (two log directories, or two
// builds) in the same run: each round starts both afresh, one after the
// other (they share port 1500), alternating which goes first, and the floor
// takes a turn beside each.
struct TTwoWay {
  TSamples floor, first, second;
  TSamples cpuFloor, cpuFirst, cpuSecond;  // server CPU per instruction, ns
  bool clean = true;
};

bool RunTwoWay(const TOptions& options, const TServerSetup& a, const TServerSetup& b, TTwoWay& out) {
  const int rounds = static_cast<int>(options.GetInt("rounds", 4));
  const int iterations = static_cast<int>(options.GetInt("iterations", 500));
  TChild floorChild;
  TClient floorClient;
  if (!StartFloor(options.Get("floor", ""), 1501, floorChild, floorClient)) return false;
  TTarget floorTarget{"floor", &floorClient, false, {}, 0, {}};
  TTarget first{a.workDir + " " + a.binary, nullptr, true, {}, 0, {}};
  TTarget second{b.workDir + " " + b.binary, nullptr, true, {}, 0, {}};
  floorTarget.cpuMeter.Open(floorChild.pid);
  MixRound(floorTarget, iterations, false);
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const bool firstTurn = (round + k) % 2 == 0;
      TTarget& target = firstTurn ? first : second;
      TChild child;
      TClient client;
      if (!StartServer(firstTurn ? a : b, child, client)) return false;
      target.client = &client;
      target.cpuMeter.Open(child.pid);
      MixRound(target, iterations / 5, false);
      MixRound(target, iterations, true);
      MixRound(floorTarget, iterations, true);
      StopServer(child, client);
      target.client = nullptr;
    }
  }
  StopFloor(floorChild, floorClient);
  out.floor = floorTarget.samples;
  out.first = first.samples;
  out.second = second.samples;
  out.cpuFloor = floorTarget.cpu;
  out.cpuFirst = first.cpu;
  out.cpuSecond = second.cpu;
  out.clean = ReportMismatches({&floorTarget, &first, &second});
  return true;
}

void PrintTwoWay(const TTwoWay& r, const std::string& nameA, const std::string& nameB, bool logShare) {
  std::vector<int> widths{14, 8, 9, 9, 10, 10, 7, 7, 7, 7, 7};
  PrintRow({"kind", "floor", nameA, nameB, nameA + "/" + nameB, logShare ? "log share" : "x floor", "cpu fl",
            "cpu " + nameA, "cpu " + nameB, "own " + nameA, "own " + nameB},
           widths);
  auto row = [&](const std::string& kind, const std::vector<double>& fl, const std::vector<double>& x,
                 const std::vector<double>& y, const std::vector<double>& cpuFl, const std::vector<double>& cpuX,
                 const std::vector<double>& cpuY) {
    const TSummary f = Summarize(fl), a = Summarize(x), b = Summarize(y);
    // The part of the first figure's excess over the floor that the second saves.
    const double share = (a.median - b.median) / std::max(1e-9, a.median - f.median);
    const double cf = Summarize(cpuFl).mean / 1000, ca = Summarize(cpuX).mean / 1000, cb = Summarize(cpuY).mean / 1000;
    PrintRow({kind, Fixed(f.median), Fixed(a.median), Fixed(b.median), Ratio(a.median, b.median),
              logShare ? Fixed(100 * share, 0) + "%" : Ratio(a.median, f.median) + "/" + Ratio(b.median, f.median),
              Fixed(cf), Fixed(ca), Fixed(cb), Fixed(ca - cf), Fixed(cb - cf)},
             widths);
  };
  for (const std::string& kind : r.first.Kinds())
    row(kind, r.floor.Of(kind), r.first.Of(kind), r.second.Of(kind), r.cpuFloor.Of(kind), r.cpuFirst.Of(kind),
        r.cpuSecond.Of(kind));
  row("all", r.floor.All(), r.first.All(), r.second.All(), r.cpuFloor.All(), r.cpuFirst.All(), r.cpuSecond.All());
  const TSummary a = Summarize(r.first.All()), b = Summarize(r.second.All()), f = Summarize(r.floor.All());
  std::printf("p99: floor %.1f, %s %.1f, %s %.1f\n", f.p99, nameA.c_str(), a.p99, nameB.c_str(), b.p99);
  std::printf("cpu: the server's CPU time per instruction (mean, us); own: the server's minus the floor's\n");
}

int LogShare(const TOptions& options) {
  TServerSetup disk = ServerSetupFrom(options), tmpfs = ServerSetupFrom(options);
  disk.workDir = options.Get("disk", "/tmp");
  tmpfs.workDir = options.Get("tmpfs", "/dev/shm");
  TTwoWay result;
  if (!RunTwoWay(options, disk, tmpfs, result)) return 2;
  std::printf("Log share: the round-trip mix with the server's log on disk (%s) and on tmpfs (%s); %ld rounds of %ld"
              " iterations each; platform %s\nmicroseconds, median\n\n",
              disk.workDir.c_str(), tmpfs.workDir.c_str(), options.GetInt("rounds", 4),
              options.GetInt("iterations", 500), options.Get("platform", "offscreen").c_str());
  PrintTwoWay(result, "disk", "tmpfs", true);
  std::printf("(log share: the saving of tmpfs as a part of the disk figure's excess over the floor)\n");
  const std::string null = options.Get("null", "");
  if (!null.empty()) {
    // The log's whole cost: the same mix with the log going to /dev/null.
    TServerSetup devnull = ServerSetupFrom(options);
    devnull.workDir = null;
    TTwoWay nothing;
    if (!RunTwoWay(options, disk, devnull, nothing)) return 2;
    std::printf("\nThe same with the log file a link to /dev/null (every line still written, nothing stored):\n\n");
    PrintTwoWay(nothing, "disk", "null", true);
    std::printf("(log share: the saving of writing to /dev/null as a part of the disk figure's excess over the floor)\n");
    return result.clean && nothing.clean ? 0 : 1;
  }
  return result.clean ? 0 : 1;
}

// Two builds of the server, e.g. before and after a change, in one run.
int Compare(const TOptions& options) {
  TServerSetup a = ServerSetupFrom(options), b = ServerSetupFrom(options);
  b.binary = options.Get("other", "");
  if (b.binary.empty()) {
    std::fprintf(stderr, "--other PATH is required\n");
    return 2;
  }
  TTwoWay result;
  if (!RunTwoWay(options, b, a, result)) return 2;
  std::printf("Compare: the round-trip mix against two builds in one run; A = %s, B = %s\nmicroseconds, median\n\n",
              b.binary.c_str(), a.binary.c_str());
  PrintTwoWay(result, "A", "B", false);
  return result.clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tobrel-bench roundtrip|scale|large|startup|logshare|paint|names|connections|json --server PATH [options]\n");
    return 2;
  }
  const std::string which = argv[1];
  const TOptions options(argc, argv, 2);
  if (options.Get("server", "").empty()) {
    std::fprintf(stderr, "--server PATH is required\n");
    return 2;
  }
  if (which == "roundtrip") return RoundTrip(options);
  if (which == "scale") return Scale(options);
  if (which == "large") return Large(options);
  if (which == "startup") return Startup(options);
  if (which == "logshare") return LogShare(options);
  if (which == "compare") return Compare(options);
  if (which == "paint") return Paint(options);
  if (which == "connections") return Connections(options);
  if (which == "names") return Names(options);
  if (which == "json") return Json(options);
  std::fprintf(stderr, "unknown benchmark %s\n", which.c_str());
  return 2;
}
