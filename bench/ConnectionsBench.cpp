// Many connections: the current client's round trip (`get Form1 Name`) alone
// and with 255 idle connections open beside it, in alternating rounds; then a
// flood of connects held open (all but 255 of them refused as too many) and
// the server's CPU time for it, read from /proc/PID/task/*/schedstat; and the
// server's CPU while 256 connections sit idle, which shows whether the event
// loop spins.
#include "ConnectionsBench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <vector>

namespace bench {
namespace {

constexpr int kIdle = 255;  // beside the current client: the server's limit of 256

int ConnectNonBlocking() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(1500);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens connections one after the other until `count` are accepted (each
// accepted one greets through the current client).
bool OpenIdle(TClient& current, std::deque<TClient>& idle, int count) {
  for (int i = 0; i < count; ++i)
    if (!idle.emplace_back().Connect(1500, 5000)) return false;
  std::string expected, greetings;
  for (int i = 0; i < count; ++i) expected += "Tobrel Ready\r\n";
  while (greetings.size() < expected.size()) {
    const std::string more = current.ReadReply();
    if (more.empty()) return false;
    greetings += more;
  }
  return greetings == expected;
}

// Round trips of the current client, in microseconds.
void Sample(TClient& current, int samples, std::vector<double>& into) {
  for (int i = 0; i < samples; ++i) {
    double micros = 0;
    if (current.Exchange("get Form1 Name", &micros) == "Name=Form1\r\n") into.push_back(micros);
  }
}

// Holds up to `inFlight` connects under way and keeps every connection open
// until the server closes it; returns once `count` connects have been made
// and all but the accepted ones closed by the server. `accepted` gets the
// number the server kept.
bool Flood(int count, int keepOpenAtMost, int& accepted, double& seconds) {
  constexpr int kInFlight = 4;  // within the server's backlog of 5
  const double start = NowMicros();
  std::deque<int> connecting;
  std::vector<int> open;
  int made = 0, closedByServer = 0;
  auto poll = [&](int timeoutMs) {
    std::vector<pollfd> fds;
    for (int fd : connecting) fds.push_back({fd, POLLOUT, 0});
    for (int fd : open) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    std::deque<int> still;
    std::vector<int> stillOpen;
    for (const pollfd& p : fds) {
      const bool wasConnecting = (p.events & POLLOUT) != 0;
      if (p.revents == 0) {
        (wasConnecting ? still.push_back(p.fd) : stillOpen.push_back(p.fd));
        continue;
      }
      char byte;
      if (wasConnecting && !(p.revents & (POLLERR | POLLHUP))) {
        stillOpen.push_back(p.fd);
      } else if (!wasConnecting && ::recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0) {
        stillOpen.push_back(p.fd);  // never: nothing is sent to these
      } else {
        ::close(p.fd);
        ++closedByServer;
      }
    }
    connecting.swap(still);
    open.swap(stillOpen);
  };
  while (made < count || !connecting.empty()) {
    while (made < count && connecting.size() < kInFlight) {
      const int fd = ConnectNonBlocking();
      if (fd < 0) return false;
      connecting.push_back(fd);
      ++made;
    }
    poll(100);
  }
  const double deadline = NowMicros() + 30e6;
  while (static_cast<int>(open.size()) > keepOpenAtMost && NowMicros() < deadline) poll(100);
  seconds = (NowMicros() - start) / 1e6;
  accepted = static_cast<int>(open.size());
  for (int fd : open) ::close(fd);
  return accepted <= keepOpenAtMost;
}

}  // namespace

int Connections(const TOptions& options) {
  const TServerSetup setup = ServerSetupFrom(options);
  const int rounds = static_cast<int>(options.GetInt("rounds", 3));
  const int samples = static_cast<int>(options.GetInt("samples", 1000));
  const int flood = static_cast<int>(options.GetInt("flood", 10000));
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  TChild child;
  TClient current;
  if (!StartServer(setup, child, current)) return 2;
  std::vector<double> alone, beside;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms up
    std::vector<double> a, b;
    Sample(current, samples, a);
    std::deque<TClient> idle;
    if (!OpenIdle(current, idle, kIdle)) {
      std::fprintf(stderr, "the server did not accept %d connections beside the current client\n", kIdle);
      StopServer(child, current);
      return 2;
    }
    Sample(current, samples, b);
    // The idle connections close; the server takes them down before the
    // next samples.
    idle.clear();
    current.Exchange("get Form1 Name");
    usleep(300000);
    if (round == 0) continue;
    alone.insert(alone.end(), a.begin(), a.end());
    beside.insert(beside.end(), b.begin(), b.end());
  }

  const long long beforeFlood = CpuNanos(child.pid);
  int accepted = 0;
  double floodSeconds = 0;
  const bool floodDone = Flood(flood, kIdle, accepted, floodSeconds);
  // The connections the server kept greeted through the current client.
  std::string greetings;
  while (greetings.size() < 14u * static_cast<size_t>(accepted)) {
    const std::string more = current.ReadReply();
    if (more.empty()) break;
    greetings += more;
  }
  const std::string check = current.Exchange("get Form1 Name", nullptr, 30000);
  const long long afterFlood = CpuNanos(child.pid);

  // 256 connections open and idle: the server should sleep.
  std::deque<TClient> idle;
  current.Drain(200);  // the flood's accepted ones greeted the current client
  const bool idleOpen = OpenIdle(current, idle, kIdle);
  usleep(200000);
  const long long idleStart = CpuNanos(child.pid);
  const double idleFrom = NowMicros();
  usleep(2000000);
  const double idleCpuShare = (CpuNanos(child.pid) - idleStart) / ((NowMicros() - idleFrom) * 1000.0);
  idle.clear();
  StopServer(child, current);

  const TSummary a = Summarize(alone), b = Summarize(beside);
  const double floodCpu = (afterFlood - beforeFlood) / 1e9;
  std::printf("Connections: the current client's round trip (get Form1 Name, one at a time) alone and with %d idle"
              " connections beside it; %d rounds of %d samples each; platform %s\n",
              kIdle, rounds, samples, options.Get("platform", "offscreen").c_str());
  std::printf("all times in microseconds\n\n");
  const std::vector<int> widths{22, 7, 8, 8, 8, 8};
  PrintRow({"", "count", "median", "p99", "max", "x alone"}, widths);
  PrintRow({"alone", std::to_string(a.count), Fixed(a.median), Fixed(a.p99), Fixed(a.max), "1.00x"}, widths);
  PrintRow({"with 255 idle", std::to_string(b.count), Fixed(b.median), Fixed(b.p99), Fixed(b.max),
            Ratio(b.median, a.median)},
           widths);
  std::printf("\nflood: %d connects held open, at most 4 under way, in %.2f s; %d accepted (room for %d), the rest"
              " closed by the server%s; the current client answered afterwards: %s\n",
              flood, floodSeconds, accepted, kIdle, floodDone ? "" : " (NOT all closed within 30 s)",
              check == "Name=Form1\r\n" ? "yes" : "NO");
  std::printf("server CPU for the flood: %.3f s (%.1f us per connect)\n", floodCpu, floodCpu * 1e6 / flood);
  std::printf("server CPU with 256 connections idle: %.2f%% of one core%s\n\n", idleCpuShare * 100,
              idleOpen ? "" : " (the idle connections were NOT all accepted)");
  const bool roundTripMet = b.median <= 1.5 * a.median;
  const bool floodMet = floodDone && floodCpu <= 2.0;
  std::printf("target round trip with 255 idle <= 1.5x alone: %s (%s)\n", roundTripMet ? "met" : "NOT met",
              Ratio(b.median, a.median).c_str());
  std::printf("target flood of %d connects <= 2 s of server CPU: %s (%.3f s, %.2f of the target)\n", flood,
              floodMet ? "met" : "NOT met", floodCpu, floodCpu / 2.0);
  return check == "Name=Form1\r\n" && idleOpen ? 0 : 1;
}

}  // namespace bench
