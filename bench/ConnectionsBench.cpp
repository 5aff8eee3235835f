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
#include <string>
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

// Opens `count` connections, each once the server has taken the one before
// (its greeting came through the current client), so that the backlog of 5
// never overflows and no connect waits for its SYN to be sent again.
bool OpenIdle(TClient& current, std::deque<TClient>& idle, int count) {
  const std::string greeting = "Tobrel Ready\r\n";
  std::string received;
  for (int i = 0; i < count; ++i) {
    if (!idle.emplace_back().Connect(1500, 5000)) return false;
    while (received.size() < greeting.size() * static_cast<size_t>(i + 1)) {
      const std::string more = current.ReadReply();
      if (more.empty()) return false;
      received += more;
    }
  }
  std::string expected;
  for (int i = 0; i < count; ++i) expected += greeting;
  return received == expected;
}

// Round trips of the current client, in microseconds.
void Sample(TClient& current, int samples, std::vector<double>& into) {
  for (int i = 0; i < samples; ++i) {
    double micros = 0;
    if (current.Exchange("get Form1 Name", &micros) == "Name=Form1\r\n") into.push_back(micros);
  }
}

// Makes `count` connects, at most 4 of them not yet settled at a time (within
// the server's backlog of 5, so that no connect waits for a SYN to be sent
// again): a connect is settled when the server has closed it (refused) or has
// greeted it through the current client (accepted). The accepted ones are
// held open until the end; `accepted` gets their number.
bool Flood(TClient& current, int count, int& accepted, double& seconds) {
  constexpr int kUnsettled = 4;
  constexpr size_t kGreetingSize = 14;  // "Tobrel Ready\r\n"
  const double start = NowMicros();
  std::vector<int> open;  // connected (or connecting), not closed by the server
  size_t greetingBytes = 0;
  int made = 0, refused = 0;
  auto greeted = [&] { return static_cast<int>(greetingBytes / kGreetingSize); };
  auto poll = [&](int timeoutMs) {
    std::vector<pollfd> fds{{current.Fd(), POLLIN, 0}};
    for (int fd : open) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    char buffer[4096];
    if (fds[0].revents) {
      const ssize_t n = ::recv(current.Fd(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) greetingBytes += static_cast<size_t>(n);
    }
    std::vector<int> still;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0 || ::recv(fds[i].fd, buffer, 1, MSG_DONTWAIT) > 0) {
        still.push_back(fds[i].fd);
        continue;
      }
      ::close(fds[i].fd);
      ++refused;
    }
    open.swap(still);
  };
  const double deadline = NowMicros() + 120e6;
  while ((made < count || refused + greeted() < count) && NowMicros() < deadline) {
    while (made < count && made - refused - greeted() < kUnsettled) {
      const int fd = ConnectNonBlocking();
      if (fd < 0) return false;
      open.push_back(fd);
      ++made;
    }
    poll(100);
  }
  seconds = (NowMicros() - start) / 1e6;
  accepted = greeted();
  for (int fd : open) ::close(fd);
  return refused + accepted == count;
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
  const bool floodDone = Flood(current, flood, accepted, floodSeconds);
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
  std::printf("\nflood: %d connects held open, at most 4 not yet settled, in %.2f s; %d accepted (room for %d), the"
              " rest closed by the server%s; the current client answered afterwards: %s\n",
              flood, floodSeconds, accepted, kIdle, floodDone ? "" : " (NOT all settled within 120 s)",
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
