#pragma once
// Pieces shared by the benchmark programs: a blocking TCP client that sends
// one instruction and waits for its reply, sample statistics, child
// processes (the server under test and the floor servers) and their memory.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Microseconds on the monotonic clock.
double NowMicros();

// Median, 99th percentile, maximum and mean of a set of samples.
struct TSummary {
  size_t count = 0;
  double median = 0, p99 = 0, max = 0, mean = 0;
};
TSummary Summarize(std::vector<double> samples);

// Samples kept by kind, in the order the kinds were first seen.
class TSamples {
 public:
  void Add(const std::string& kind, double micros);
  const std::vector<std::string>& Kinds() const { return order_; }
  const std::vector<double>& Of(const std::string& kind) const;
  std::vector<double> All() const;

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> samples_;
};

// A client connection with TCP_NODELAY. Exchange() writes one instruction in
// one write and reads until the reply ends in CR LF; ReadLines() reads JSON
// reply lines.
class TClient {
 public:
  TClient() = default;
  ~TClient();
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;

  // Connects to 127.0.0.1:port, retrying until `timeoutMs` has passed.
  bool Connect(uint16_t port, int timeoutMs);
  // Reads until the received bytes end in CR LF; empty on time-out or close.
  std::string ReadReply(int timeoutMs = 10000);
  // Writes `text` and reads its reply; `micros` receives the round trip.
  std::string Exchange(const std::string& text, double* micros = nullptr, int timeoutMs = 10000);
  // Reads until `count` lines ended by LF have come (JSON lines); what came
  // so far on time-out or close.
  std::string ReadLines(size_t count, int timeoutMs = 10000);
  // Writes without waiting for anything.
  bool Send(const std::string& text);
  // Reads whatever arrives within `timeoutMs` (until the peer closes).
  std::string Drain(int timeoutMs);
  void Close();
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A child process started with fork and exec.
struct TChild {
  pid_t pid = -1;
  // Starts `argv[0]` with `argv` in `cwd`, adding `env` (NAME=value) to the
  // environment. The child's standard output and error go to /dev/null.
  bool Start(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env);
  // Waits up to `timeoutMs` for the exit; kills it (SIGKILL) after that.
  // Returns the wait status, or -1.
  int WaitOrKill(int timeoutMs);
  bool Running();
};

// VmRSS of a process in KiB, or -1.
long ResidentKiB(pid_t pid);
// Time the process has spent on a CPU, in nanoseconds (the first field of
// /proc/PID/task/*/schedstat, summed over its threads: user and kernel
// time), or -1.
// Unlike a round trip it does not depend on how fast an idle machine wakes up.
long long CpuNanos(pid_t pid);

// Reads a process's CPU time cheaply enough to be read around every
// instruction: the schedstat files of its threads stay open and are read
// again with pread. Threads started after Open are not counted.
class TCpuMeter {
 public:
  TCpuMeter() = default;
  ~TCpuMeter();
  TCpuMeter(const TCpuMeter&) = delete;
  TCpuMeter& operator=(const TCpuMeter&) = delete;
  bool Open(pid_t pid);
  void Close();
  bool IsOpen() const { return !fds_.empty(); }
  // Nanoseconds on a CPU so far, all threads; -1 when not open.
  long long Read() const;

 private:
  std::vector<int> fds_;
  mutable std::vector<long long> last_;  // per thread, the last figure read
};

// Command-line options of the form --name=value or --name value.
class TOptions {
 public:
  TOptions(int argc, char** argv, int first);
  std::string Get(const std::string& name, const std::string& fallback) const;
  long GetInt(const std::string& name, long fallback) const;
  bool Has(const std::string& name) const { return values_.count(name) != 0; }

 private:
  std::map<std::string, std::string> values_;
};

// The server under test: its binary, its working directory (where its log
// lands) and the environment it needs (QT_QPA_PLATFORM unless a display is given).
struct TServerSetup {
  std::string binary;
  std::string workDir;
  std::vector<std::string> env;
};
TServerSetup ServerSetupFrom(const TOptions& options);

// Starts the server, connects and reads the greeting. On failure prints why.
bool StartServer(const TServerSetup& setup, TChild& child, TClient& client, int timeoutMs = 20000);
// Sends quit, reads the farewell and waits for the process to end.
void StopServer(TChild& child, TClient& client);

// Formatting helpers for the tables the programs print.
std::string Fixed(double value, int decimals = 1);
std::string Ratio(double value, double base);
// Prints one table row: the first cell left-aligned, the others right-aligned
// in the given widths.
void PrintRow(const std::vector<std::string>& cells, const std::vector<int>& widths);

}  // namespace bench
