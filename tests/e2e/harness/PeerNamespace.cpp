/*
 * Builds a second network namespace and a veth pair into it with the ip and nsenter tools, then
 * opens TCP connections from there. The constructor does all the setup and stores the first
 * failure in problem_, on which Ready(), Connect and CutLink depend. The namespace is held by a
 * descriptor instead of a process: threads enter it through setns, and commands through its path
 * under /proc. The test program's other threads stay in their own namespace throughout.
 */
#include "harness/PeerNamespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "harness/Subprocess.h"

namespace e2e {

namespace {

// Interface names on Linux are limited to 15 characters.
constexpr const char* kHostEnd = "tobrel-h";
constexpr const char* kPeerEnd = "tobrel-p";
constexpr std::uint16_t kPort = 1500;
constexpr auto kCommandTimeout = 10s;

// An empty text when the command ran and exited with 0, else a description.
std::string Run(const std::vector<std::string>& argv) {
  const CommandResult r = RunCommand(argv, kCommandTimeout);
  if (r.exitCode == 0) return "";
  std::string line;
  for (const auto& a : argv) line += (line.empty() ? "" : " ") + a;
  return "`" + line + "` " + (r.timedOut ? "timed out" : "failed with status " + std::to_string(r.exitCode));
}

// Runs `work` on a thread of its own that first enters the namespace of
// `namespaceFd`: a socket made there belongs to that namespace for good.
template <typename Work>
void OnThreadInside(int namespaceFd, Work work) {
  // setns moves only the calling thread, so the caller keeps its namespace. Joining at once keeps
  // the captured references alive for long enough. If setns fails, `work` is not run and the
  // caller sees its result variable unchanged.
  std::thread([&] {
    if (::setns(namespaceFd, CLONE_NEWNET) == 0) work();
  }).join();
}

}  // namespace

PeerNamespace::PeerNamespace() {
  const char* isolated = std::getenv("TOBREL_E2E_IN_NETNS");
  if (!isolated || std::string(isolated) != "1") {
    problem_ = "the test program does not run in a network namespace of its own (see run-isolated.sh)";
    return;
  }
  // A namespace of its own for a short-lived thread; the descriptor keeps it.
  int error = 0;
  // unshare affects this thread alone. errno is per thread too, so its value is carried out in
  // `error`.
  std::thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      error = errno;
      return;
    }
    // thread-self is essential: /proc/self/ns/net would name the namespace of the main thread,
    // which has not changed.
    namespaceFd_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (namespaceFd_ < 0) error = errno;
  }).join();
  if (namespaceFd_ < 0) {
    problem_ = std::string("cannot make a network namespace: ") + std::strerror(error);
    return;
  }
  // The descriptor is close-on-exec, so the tools don't inherit it; they reach it through this
  // process's entry in /proc.
  const std::string inside = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(namespaceFd_);
  // The order matters: the first command creates both ends and puts the peer's end into the new
  // namespace, and the others need the link to exist. The shared /24 lets the two addresses reach
  // each other without further routes.
  for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
           {"ip", "link", "add", kHostEnd, "type", "veth", "peer", "name", kPeerEnd, "netns", inside},
           {"ip", "address", "add", std::string(kServerAddress) + "/24", "dev", kHostEnd},
           {"ip", "link", "set", kHostEnd, "up"},
       }) {
    if (problem_ = Run(step); !problem_.empty()) return;
  }
  if (problem_ = RunInside({"ip", "address", "add", std::string(kPeerAddress) + "/24", "dev", kPeerEnd});
      !problem_.empty())
    return;
  problem_ = RunInside({"ip", "link", "set", kPeerEnd, "up"});
}

PeerNamespace::~PeerNamespace() {
  if (namespaceFd_ < 0) return;
  // Deleted explicitly because a socket that is still open in the namespace would keep it, and the
  // link, alive after the close below.
  Run({"ip", "link", "delete", kHostEnd});  // takes the peer's end along
  ::close(namespaceFd_);
}

std::string PeerNamespace::RunInside(const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"nsenter",
                                      "--net=/proc/" + std::to_string(::getpid()) + "/fd/" +
                                          std::to_string(namespaceFd_)};
  command.insert(command.end(), argv.begin(), argv.end());
  return Run(command);
}

int PeerNamespace::Connect(std::chrono::milliseconds timeout) {
  if (!Ready()) return -1;
  int fd = -1;
  // Only the creation has to happen inside; the socket keeps its namespace, so the calls below can
  // run on the calling thread.
  OnThreadInside(namespaceFd_, [&] { fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); });
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(kPort);
  ::inet_pton(AF_INET, kServerAddress, &server.sin_addr);
  int error = 0;
  socklen_t length = sizeof error;
  pollfd p{fd, POLLOUT, 0};
  // A non-blocking connect normally reports EINPROGRESS. poll then waits for the outcome, and
  // SO_ERROR tells success from refusal, since a failed connect makes the socket writable too.
  if ((::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS) ||
      ::poll(&p, 1, static_cast<int>(timeout.count())) != 1 ||
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

::testing::AssertionResult PeerNamespace::CutLink() {
  if (!Ready()) return ::testing::AssertionFailure() << problem_;
  if (std::string failed = RunInside({"ip", "link", "set", kPeerEnd, "down"}); !failed.empty())
    return ::testing::AssertionFailure() << failed;
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
