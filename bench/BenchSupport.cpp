#include "BenchSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace bench {

double NowMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Takes the samples by value because it sorts them; the caller's order is untouched. An empty set
// yields all zeros.
TSummary Summarize(std::vector<double> samples) {
  TSummary s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  // Interpolates between the two nearest ranks. For 1, 2, 3, 4 and q = 0.5, pos is 1.5, so the
  // result is half of 2 plus half of 3, 2.5. The min keeps hi inside the vector when pos is the
  // last index.
  auto at = [&](double q) {
    const double pos = q * static_cast<double>(samples.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, samples.size() - 1);
    const double frac = pos - static_cast<double>(lo);
    return samples[lo] * (1 - frac) + samples[hi] * frac;
  };
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.max = samples.back();
  double sum = 0;
  for (double v : samples) sum += v;
  s.mean = sum / static_cast<double>(samples.size());
  return s;
}

void TSamples::Add(const std::string& kind, double micros) {
  auto it = samples_.find(kind);
  // A kind enters order_ only on its first sample, so order_ and the map's keys stay the same set.
  if (it == samples_.end()) {
    order_.push_back(kind);
    it = samples_.emplace(kind, std::vector<double>{}).first;
  }
  it->second.push_back(micros);
}

const std::vector<double>& TSamples::Of(const std::string& kind) const {
  // Static, so the reference returned for an unknown kind stays valid after the call.
  static const std::vector<double> none;
  auto it = samples_.find(kind);
  return it == samples_.end() ? none : it->second;
}

std::vector<double> TSamples::All() const {
  std::vector<double> all;
  // Walks the map, so values come grouped by kind in key order, not in the order the kinds were
  // first seen.
  for (const auto& [kind, values] : samples_) all.insert(all.end(), values.begin(), values.end());
  return all;
}

TClient::~TClient() { Close(); }

void TClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TClient::Connect(uint16_t port, int timeoutMs) {
  Close();
  const double deadline = NowMicros() + timeoutMs * 1000.0;
  for (;;) {
    // Each attempt gets a fresh socket, since one whose connect failed is not portably reusable.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Room for the largest replies, so the server's one write is taken whole.
    int big = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      fd_ = fd;
      return true;
    }
    ::close(fd);
    // Checked after the attempt, so even a zero time-out tries once.
    if (NowMicros() > deadline) return false;
    usleep(200);
  }
}

std::string TClient::ReadReply(int timeoutMs) {
  std::string reply;
  char buffer[65536];
  const double deadline = NowMicros() + timeoutMs * 1000.0;
  for (;;) {
    // Tries the socket before polling, so bytes already there cost no extra system call.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      reply.append(buffer, static_cast<size_t>(n));
      if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\r\n") == 0) return reply;
      continue;
    }
    // On close, error or time-out the caller gets the bytes received so far, which may be a
    // partial reply.
    if (n == 0) return reply;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return reply;
    const int left = static_cast<int>((deadline - NowMicros()) / 1000.0);
    if (left <= 0) return reply;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, left);
  }
}

std::string TClient::ReadLines(size_t count, int timeoutMs) {
  std::string got;
  size_t lines = 0;
  char buffer[65536];
  const double deadline = NowMicros() + timeoutMs * 1000.0;
  for (;;) {
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      lines += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
      got.append(buffer, static_cast<size_t>(n));
      if (lines >= count) return got;
      continue;
    }
    if (n == 0) return got;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return got;
    const int left = static_cast<int>((deadline - NowMicros()) / 1000.0);
    if (left <= 0) return got;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, left);
  }
}

bool TClient::Send(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // One send may take only part of the text, so the loop continues from done. MSG_NOSIGNAL turns
    // a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TClient::Exchange(const std::string& text, double* micros, int timeoutMs) {
  const double start = NowMicros();
  // When sending fails, micros is left unwritten.
  if (!Send(text)) return {};
  std::string reply = ReadReply(timeoutMs);
  if (micros) *micros = NowMicros() - start;
  return reply;
}

std::string TClient::Drain(int timeoutMs) {
  std::string got;
  char buffer[4096];
  const double deadline = NowMicros() + timeoutMs * 1000.0;
  for (;;) {
    const int left = static_cast<int>((deadline - NowMicros()) / 1000.0);
    if (left <= 0) return got;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return got;
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

bool TChild::Start(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const std::string& extra : env) {
    // The key keeps its '=', so LC_ALL=C.UTF-8 replaces an inherited LC_ALL= entry but not a
    // longer name that starts the same.
    const std::string key = extra.substr(0, extra.find('=') + 1);
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& v) { return v.compare(0, key.size(), key) == 0; }),
                      environment.end());
    environment.push_back(extra);
  }
  // These arrays only point into argv and environment, so neither may change between here and
  // execve. Building them before the fork keeps allocation out of the child.
  std::vector<char*> args, envs;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
  envs.push_back(nullptr);
  pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The directory changes before execve, so a relative binary path is resolved against cwd.
    // _exit avoids flushing stdio buffers copied from the parent.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execve(args[0], args.data(), envs.data());
    // Reached only if execve fails. The parent's Start has already returned true, so the failure
    // shows only as exit code 127.
    _exit(127);
  }
  return true;
}

int TChild::WaitOrKill(int timeoutMs) {
  if (pid <= 0) return -1;
  const double deadline = NowMicros() + timeoutMs * 1000.0;
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      // The child is reaped and its pid may be reused, so it is forgotten to keep a later kill
      // from hitting another process.
      pid = -1;
      return status;
    }
    if (r < 0) {
      pid = -1;
      return -1;
    }
    if (NowMicros() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      pid = -1;
      return status;
    }
    usleep(1000);
  }
}

bool TChild::Running() {
  if (pid <= 0) return false;
  int status = 0;
  // An exited child is reaped here and its status dropped; a later WaitOrKill then returns -1.
  if (::waitpid(pid, &status, WNOHANG) == 0) return true;
  pid = -1;
  return false;
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

long long CpuNanos(pid_t pid) {
  TCpuMeter meter;
  return meter.Open(pid) ? meter.Read() : -1;
}

TCpuMeter::~TCpuMeter() { Close(); }

void TCpuMeter::Close() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
  last_.clear();
}

bool TCpuMeter::Open(pid_t pid) {
  Close();
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // A thread may end between the listing and this open; it is skipped.
    const int fd = ::open((tasks + "/" + entry->d_name + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fds_.push_back(fd);
    // Keeps last_ parallel to fds_, index for index.
    last_.push_back(0);
  }
  ::closedir(dir);
  return !fds_.empty();
}

long long TCpuMeter::Read() const {
  if (fds_.empty()) return -1;
  long long total = 0;
  char text[128];
  for (size_t i = 0; i < fds_.size(); ++i) {
    // Reading at offset 0 fetches a fresh figure through the same descriptor; one byte is held
    // back for the terminator.
    const ssize_t n = ::pread(fds_[i], text, sizeof text - 1, 0);
    if (n > 0) {  // a thread that ended keeps the time it had
      text[n] = 0;
      last_[i] = std::strtoll(text, nullptr, 10);
    }
    total += last_[i];
  }
  return total;
}

TOptions::TOptions(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) continue;
    arg = arg.substr(2);
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      values_[arg.substr(0, eq)] = arg.substr(eq + 1);
    } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
      // The next argument is consumed as the value unless it starts with "--", so "--samples -5"
      // stores "-5", while a bare option stores "1".
      values_[arg] = argv[++i];
    } else {
      values_[arg] = "1";
    }
  }
}

std::string TOptions::Get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

long TOptions::GetInt(const std::string& name, long fallback) const {
  auto it = values_.find(name);
  // The fallback covers only an absent option; text without leading digits gives 0.
  return it == values_.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
}

TServerSetup ServerSetupFrom(const TOptions& options) {
  TServerSetup setup;
  setup.binary = options.Get("server", "");
  setup.workDir = options.Get("workdir", "/tmp");
  const std::string platform = options.Get("platform", "offscreen");
  // xvfb is not a Qt platform name; Qt reaches that X server through xcb, using the DISPLAY that
  // Start passes on from the parent's environment.
  setup.env.push_back("QT_QPA_PLATFORM=" + (platform == "xvfb" ? std::string("xcb") : platform));
  setup.env.push_back("LC_ALL=C.UTF-8");
  return setup;
}

bool StartServer(const TServerSetup& setup, TChild& child, TClient& client, int timeoutMs) {
  if (!child.Start({setup.binary}, setup.workDir, setup.env)) {
    std::fprintf(stderr, "cannot start %s\n", setup.binary.c_str());
    return false;
  }
  if (!client.Connect(1500, timeoutMs)) {
    std::fprintf(stderr, "server %s did not listen on 1500\n", setup.binary.c_str());
    // A zero time-out kills the child almost at once, so a failed start leaves no process behind.
    child.WaitOrKill(0);
    return false;
  }
  const std::string greeting = client.ReadReply(timeoutMs);
  if (greeting != "Tobrel Ready\r\n") {
    std::fprintf(stderr, "unexpected greeting [%s]\n", greeting.c_str());
    child.WaitOrKill(0);
    return false;
  }
  return true;
}

void StopServer(TChild& child, TClient& client) {
  if (client.Fd() >= 0) {
    client.Send("quit");
    // Drain returns as soon as the server closes the connection, so the three seconds are only an
    // upper limit.
    client.Drain(3000);
    client.Close();
  }
  child.WaitOrKill(5000);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ratio(double value, double base) {
  // A zero or negative base has no meaningful ratio and prints as "-"; 150 against 100 prints
  // "1.50x".
  if (base <= 0) return "-";
  return Fixed(value / base, 2) + "x";
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<int>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string cell = cells[i];
    const int w = i < widths.size() ? widths[i] : 10;
    // Cells wider than their column are kept whole and push the rest of the row right; columns
    // without a given width use 10.
    if (static_cast<int>(cell.size()) < w) cell = (i == 0 ? cell + std::string(w - cell.size(), ' ')
                                                          : std::string(w - cell.size(), ' ') + cell);
    line += cell + "  ";
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace bench
