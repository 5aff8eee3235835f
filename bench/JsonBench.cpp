// The JSON-lines benchmark, on one server with two connections: the text
// client (the current client) and a JSON-lines connection beside it, both
// acting on the same four widgets, which the text client creates.
//
// 1. Round trip: the same sets and gets (a label's caption, a button's
//    position, an edit's text, a list box's items) as text instructions and
//    as JSON requests, one at a time, each waiting for its reply; blocks of
//    the two take turns round by round, in alternating order. Medians per
//    kind and over all, and the server's CPU time per request. A text `set`
//    is answered before its values are written (the writing delays the
//    next instruction), a JSON `set` after them: the "set+get" row times
//    each set together with the get after it, which holds the writing in
//    both. Target: the JSON median within 1.2x of the text median.
// 2. Pipelining: batches of 100 JSON requests of the same mix written at
//    once and their 100 replies read, against batches of the same 100 sent
//    one by one, each waiting for its reply (and, for comparison, the same
//    as text instructions); the kinds of batch take turns. Target: the
//    pipelined batches at least 3x the requests per second.
#include "JsonBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench {
namespace {

// One step of the mix, in both protocols.
struct TStep {
  std::string kind;
  std::string text, textReply;  // the instruction and its whole reply
  std::string json, jsonOk;     // the request's fields after its id, and the reply's "ok" object
};

// The widgets the text client creates, and the names they get on a fresh server.
const char* const kCreates[] = {
    "create TButton {Caption=Go,Left=10,Top=10}",
    "create TLabel {Caption=Hello,Left=10,Top=80}",
    "create TEdit {Text=abc,Left=10,Top=110}",
    "create TListBox {Left=160,Top=10,Width=90,Height=80}",
};
const char* const kCreated[] = {"Button1\r\n", "Label2\r\n", "Edit3\r\n", "ListBox4\r\n"};

// Iteration `i` of the mix: a set and then a get of four kinds of value.
std::vector<TStep> MixSteps(int i) {
  const std::string n = std::to_string(i);
  const std::string x = std::to_string(10 + i % 47), y = std::to_string(10 + i % 31);
  const std::string items = "\"red\",\"green\",\"blue\",\"item" + n + "\"";
  return {
      {"set Caption", "set Label2 Caption=Hello" + n, "OK\r\n",
       R"("op":"set","name":"Label2","props":{"Caption":"Hello)" + n + "\"}", "{}"},
      {"get Caption", "get Label2 Caption", "Caption=Hello" + n + "\r\n",
       R"("op":"get","name":"Label2","props":["Caption"])", R"({"Caption":"Hello)" + n + "\"}"},
      {"set Left,Top", "set Button1 {Left=" + x + ",Top=" + y + "}", "OK\r\n",
       R"("op":"set","name":"Button1","props":{"Left":)" + x + R"(,"Top":)" + y + "}", "{}"},
      {"get Left,Top", "get Button1 Left,Top", "Left=" + x + ",Top=" + y + "\r\n",
       R"("op":"get","name":"Button1","props":["Left","Top"])", R"({"Left":)" + x + R"(,"Top":)" + y + "}"},
      {"set Text", "set Edit3 Text=abc" + n, "OK\r\n", R"("op":"set","name":"Edit3","props":{"Text":"abc)" + n + "\"}",
       "{}"},
      {"get Text", "get Edit3 Text", "Text=abc" + n + "\r\n", R"("op":"get","name":"Edit3","props":["Text"])",
       R"({"Text":"abc)" + n + "\"}"},
      {"set items", "set ListBox4 Items.CommaText=\"red,green,blue,item" + n + "\"", "OK\r\n",
       R"("op":"set","name":"ListBox4","props":{"Items":[)" + items + "]}", "{}"},
      {"get items", "get ListBox4 Items.CommaText", "\"Items.CommaText=red,green,blue,item" + n + "\"\r\n",
       R"("op":"get","name":"ListBox4","props":["Items"])", R"({"Items":[)" + items + "]}"},
  };
}

// `count` steps of the mix from iteration `first` on.
std::vector<TStep> StepsFrom(int first, int count) {
  std::vector<TStep> steps;
  for (int i = first; static_cast<int>(steps.size()) < count; ++i)
    for (TStep& step : MixSteps(i))
      if (static_cast<int>(steps.size()) < count) steps.push_back(std::move(step));
  return steps;
}

// One connection and what was measured on it.
struct TWay {
  const char* label;
  TClient* client;
  bool json;
  long long nextId = 1;
  TSamples samples{};    // round trips by kind
  TSamples cpu{};        // the server's CPU time (ns) by kind
  std::vector<double> pairs{};  // a set's and the following get's round trips together
  long mismatches = 0;
  std::string firstMismatch{};
};

void Mismatch(TWay& way, const std::string& sent, const std::string& got, const std::string& want) {
  if (way.mismatches++ > 0) return;
  way.firstMismatch.append("[").append(sent, 0, 100).append("] -> [").append(got, 0, 100);
  way.firstMismatch.append("] expected [").append(want, 0, 100).append("]");
}

std::string RequestLine(long long id, const TStep& step) {
  return "{\"id\":" + std::to_string(id) + "," + step.json + "}\n";
}

std::string ReplyLine(long long id, const TStep& step) {
  return "{\"id\":" + std::to_string(id) + ",\"ok\":" + step.jsonOk + "}\n";
}

// Sends one step and waits for its reply; returns the round trip in µs.
double Exchange(TWay& way, const TStep& step) {
  std::string sent, want, got;
  const double start = NowMicros();
  if (way.json) {
    const long long id = way.nextId++;
    sent = RequestLine(id, step);
    want = ReplyLine(id, step);
    way.client->Send(sent);
    got = way.client->ReadLines(1);
  } else {
    sent = step.text;
    want = step.textReply;
    way.client->Send(sent);
    got = way.client->ReadReply();
  }
  const double micros = NowMicros() - start;
  if (got != want) Mismatch(way, sent, got, want);
  return micros;
}

// One block of the round-trip mix; the CPU time from one request to the
// next counts for the first.
void RoundTripBlock(TWay& way, const TCpuMeter& meter, int first, int iterations, bool record) {
  for (int i = first; i < first + iterations; ++i) {
    double setMicros = 0;
    for (const TStep& step : MixSteps(i)) {
      const long long before = meter.Read();
      const double micros = Exchange(way, step);
      if (!record) continue;
      way.samples.Add(step.kind, micros);
      // The next request is sent right after this reading: the writing
      // that a text set leaves for later falls into the time read here.
      way.cpu.Add(step.kind, double(meter.Read() - before));
      if (step.kind.starts_with("set")) {
        setMicros = micros;
      } else {
        way.pairs.push_back(setMicros + micros);
      }
    }
  }
}

// The times of one kind of batch.
struct TBatchWay {
  const char* label;
  std::vector<double> micros{};      // per batch
  std::vector<double> cpuPerRequest{};  // ns
};

double BatchOneByOne(TWay& way, const std::vector<TStep>& steps) {
  const double start = NowMicros();
  for (const TStep& step : steps) Exchange(way, step);
  return NowMicros() - start;
}

double BatchPipelined(TWay& way, const std::vector<TStep>& steps) {
  std::string requests, want;
  for (const TStep& step : steps) {
    const long long id = way.nextId++;
    requests += RequestLine(id, step);
    want += ReplyLine(id, step);
  }
  const double start = NowMicros();
  way.client->Send(requests);
  const std::string got = way.client->ReadLines(steps.size());
  const double micros = NowMicros() - start;
  if (got != want) Mismatch(way, requests, got, want);
  return micros;
}

// Connects beside the text client and opts in to JSON lines. The text
// client, the current one, is greeted again for the new connection.
bool OpenJson(TClient& text, TClient& json) {
  if (!json.Connect(1500, 20000)) return false;
  if (text.ReadReply() != "Tobrel Ready\r\n") {
    std::fprintf(stderr, "the text client was not greeted for the JSON connection\n");
    return false;
  }
  json.Send("tobrel protocol json\n");
  const std::string greeting = json.ReadLines(1);
  if (greeting.find("{\"protocol\":\"json\"") == std::string::npos) {
    std::fprintf(stderr, "unexpected JSON greeting [%s]\n", greeting.c_str());
    return false;
  }
  return true;
}

double MeanOf(const std::vector<double>& values) { return Summarize(values).mean; }

}  // namespace

int Json(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int rounds = static_cast<int>(options.GetInt("rounds", 5));
  const int iterations = static_cast<int>(options.GetInt("iterations", 300));
  const int batches = static_cast<int>(options.GetInt("batches", 200));
  const int batchSize = static_cast<int>(options.GetInt("batch", 100));

  TChild child;
  TClient textClient, jsonClient;
  if (!StartServer(setup, child, textClient)) return 2;
  for (size_t k = 0; k < std::size(kCreates); ++k) {
    if (textClient.Exchange(kCreates[k]) != kCreated[k]) {
      std::fprintf(stderr, "%s was not answered %s", kCreates[k], kCreated[k]);
      StopServer(child, textClient);
      return 2;
    }
  }
  if (!OpenJson(textClient, jsonClient)) {
    StopServer(child, textClient);
    return 2;
  }
  TCpuMeter meter;
  meter.Open(child.pid);
  TWay text{"text", &textClient, false};
  TWay json{"json", &jsonClient, true};

  // Round 0 warms up and is not counted.
  for (int round = 0; round <= rounds; ++round) {
    TWay* order[] = {&text, &json};
    if (round % 2) std::swap(order[0], order[1]);
    for (TWay* way : order) RoundTripBlock(*way, meter, round * iterations, iterations, round > 0);
  }

  TBatchWay textOneByOne{"text, one by one"}, jsonOneByOne{"JSON, one by one"}, jsonPipelined{"JSON, pipelined"};
  for (int b = 0; b <= batches; ++b) {
    const std::vector<TStep> steps = StepsFrom(b * (batchSize / 8 + 1), batchSize);
    for (int k = 0; k < 3; ++k) {
      const int which = (k + b) % 3;
      const long long before = meter.Read();
      TBatchWay& batch = which == 0 ? textOneByOne : which == 1 ? jsonOneByOne : jsonPipelined;
      const double micros = which == 0   ? BatchOneByOne(text, steps)
                            : which == 1 ? BatchOneByOne(json, steps)
                                         : BatchPipelined(json, steps);
      if (b == 0) continue;
      batch.micros.push_back(micros);
      batch.cpuPerRequest.push_back(double(meter.Read() - before) / batchSize);
    }
  }

  jsonClient.Close();
  StopServer(child, textClient);

  std::printf("JSON lines against text instructions on one server, one connection each; platform %s\n",
              options.Get("platform", "offscreen").c_str());
  std::printf("round trips: %d rounds of %d iterations of 8 requests, one at a time; all times in microseconds,"
              " medians; cpu: the server's CPU time per request (mean)\n\n",
              rounds, iterations);
  const std::vector<int> widths{16, 7, 9, 9, 11, 9, 9};
  PrintRow({"kind", "count", "text", "json", "json/text", "cpu text", "cpu json"}, widths);
  double worst = 0;
  std::string worstKind;
  for (const std::string& kind : text.samples.Kinds()) {
    const double t = Summarize(text.samples.Of(kind)).median, j = Summarize(json.samples.Of(kind)).median;
    if (j / t > worst) {
      worst = j / t;
      worstKind = kind;
    }
    PrintRow({kind, std::to_string(text.samples.Of(kind).size()), Fixed(t), Fixed(j), Ratio(j, t),
              Fixed(MeanOf(text.cpu.Of(kind)) / 1000), Fixed(MeanOf(json.cpu.Of(kind)) / 1000)},
             widths);
  }
  const double allText = Summarize(text.samples.All()).median, allJson = Summarize(json.samples.All()).median;
  PrintRow({"all", std::to_string(text.samples.All().size()), Fixed(allText), Fixed(allJson), Ratio(allJson, allText),
            Fixed(MeanOf(text.cpu.All()) / 1000), Fixed(MeanOf(json.cpu.All()) / 1000)},
           widths);
  const double pairText = Summarize(text.pairs).median, pairJson = Summarize(json.pairs).median;
  PrintRow({"set+get", std::to_string(text.pairs.size()), Fixed(pairText), Fixed(pairJson), Ratio(pairJson, pairText),
            "", ""},
           widths);
  const double ratio = allJson / allText;
  std::printf("\ntarget JSON round trip within 1.2x of text (median over all requests): %s (%.2fx)\n",
              ratio <= 1.2 ? "met" : "NOT met", ratio);
  std::printf("set and get together: %.2fx; the kind furthest from text: %s (%.2fx)\n", pairJson / pairText,
              worstKind.c_str(), worst);

  std::printf("\npipelining: %d batches of %d requests of the same mix; batch times in microseconds (median),"
              " requests per second from them, the server's CPU time per request (mean)\n\n",
              batches, batchSize);
  const std::vector<int> batchWidths{20, 11, 13, 9, 14};
  PrintRow({"way", "batch", "requests/s", "cpu", "x one by one"}, batchWidths);
  const double oneByOne = Summarize(jsonOneByOne.micros).median;
  for (const TBatchWay* batch : {&textOneByOne, &jsonOneByOne, &jsonPipelined}) {
    const double micros = Summarize(batch->micros).median;
    PrintRow({batch->label, Fixed(micros, 0), Fixed(batchSize / micros * 1e6, 0),
              Fixed(MeanOf(batch->cpuPerRequest) / 1000), Ratio(oneByOne, micros)},
             batchWidths);
  }
  const double speedup = oneByOne / Summarize(jsonPipelined.micros).median;
  std::printf("\ntarget %d pipelined JSON requests at least 3x the throughput of %d sent one by one: %s (%.2fx)\n",
              batchSize, batchSize, speedup >= 3 ? "met" : "NOT met", speedup);

  bool clean = true;
  for (const TWay* way : {&text, &json})
    if (way->mismatches) {
      clean = false;
      std::printf("!! %s: %ld unexpected replies; first: %s\n", way->label, way->mismatches,
                  way->firstMismatch.c_str());
    }
  return clean ? 0 : 1;
}

}  // namespace bench
