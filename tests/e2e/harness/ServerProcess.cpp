/*
 * Starts the server as a child process with its own directories and environment, and follows it
 * through its log and its exit status. The constructor notes any log already in the working
 * directory and then forks; the waiting methods poll the log file or the process until a deadline.
 * IsRunning() is where an ended child is normally collected: it stores the status in exit_, on
 * which WaitForExit(), Kill() and WaitUntilListening() build. The destructor ends the child before
 * it removes the files.
 */
#include "harness/ServerProcess.h"


#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness/LogLines.h"
#include "harness/Printable.h"

// Declared outside the namespace, so that it names the C library's variable.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kPollInterval = 10ms;
const char* const kLogName = "tobrel.log";

fs::path MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tobrel-e2e-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  return fs::path(buf.data());
}

// The environment of the test with the platform, the locale and Qt's runtime
// directory pinned.
std::vector<std::string> ServerEnvironment(const fs::path& runtimeDir) {
  // The C locale fixes the form of the log's time stamps, on which the splitting into messages
  // depends.
  const std::vector<std::string> pinned = {"QT_QPA_PLATFORM=xcb", "LC_ALL=C.UTF-8",
                                           "XDG_RUNTIME_DIR=" + runtimeDir.string()};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    // Comparing up to and including the "=" matches whole names: LC_ALL=de_DE is dropped for the
    // pinned LC_ALL, while a variable named LC stays. Leaving both entries in would make the value
    // depend on which one a reader finds first.
    bool overridden = std::any_of(pinned.begin(), pinned.end(),
                                  [&](const std::string& p) { return p.compare(0, name.size() + 1, name + "=") == 0; });
    if (!overridden) env.push_back(entry);
  }
  env.insert(env.end(), pinned.begin(), pinned.end());
  return env;
}

// An exit with code 3 gives exited and code 3; a death by SIGKILL leaves exited alone and gives
// signal 9.
ExitStatus Decode(int status) {
  ExitStatus s;
  if (WIFEXITED(status)) {
    s.exited = true;
    s.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signal = WTERMSIG(status);
  }
  return s;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exit code " << status.code;
  return out << "killed by signal " << status.signal;
}

ServerProcess::ServerProcess(fs::path workDir, std::vector<std::string> arguments, unsigned long openFilesLimit)
    : ownDir_(MakeTempDir()), arguments_(std::move(arguments)), openFilesLimit_(openFilesLimit) {
  workDir_ = workDir.empty() ? ownDir_ / "cwd" : std::move(workDir);
  fs::create_directories(workDir_);
  // Has to come before Start(), while the file can hold only what an earlier run left;
  // WaitUntilListening() compares against it.
  earlierLog_ = LogText();
  Start();
}

ServerProcess::~ServerProcess() {
  // Comes first, because a running server could still write into the directory being removed.
  Kill();
  if (keep_ || std::getenv("TOBREL_E2E_KEEP")) {
    std::cerr << "[e2e] kept server files in " << ownDir_ << "\n";
    return;
  }
  std::error_code ignored;
  fs::remove_all(ownDir_, ignored);
}

// Looks at the environment on every call, so a change of TOBREL_SERVER counts for the next start.
// An empty value is taken as unset.
fs::path ServerProcess::BinaryPath() {
  if (const char* override = std::getenv("TOBREL_SERVER"); override && *override) return override;
  return TOBREL_SERVER_BINARY;
}

// Everything that allocates memory is prepared before the fork: if other threads exist, the child
// may hold a copy of a locked allocator, so it makes only plain system calls until exec.
void ServerProcess::Start() {
  const std::string binary = BinaryPath().string();
  if (!fs::exists(binary)) throw std::runtime_error("server binary not found: " + binary);
  const std::string out = (ownDir_ / "stdout.txt").string();
  const std::string err = (ownDir_ / "stderr.txt").string();
  const std::string cwd = workDir_.string();
  const fs::path runtimeDir = ownDir_ / "runtime";
  fs::create_directories(runtimeDir);
  // The XDG rules ask for a runtime directory that only its owner can enter; replace also clears
  // bits that the umask let through.
  fs::permissions(runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> env = ServerEnvironment(runtimeDir);
  // These pointers lead into the strings of `env` and `arguments_`, which must not change or go
  // away before execve. Both arrays end with a null pointer, as execve requires.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (auto& a : arguments_) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The server leads a process group of its own, whose only link outside is
  // this test program. Tests stop it with SIGSTOP; in the group of the whole
  // test run, a stopped server would get the kernel's SIGHUP (and so close its
  // window) whenever that group lost its last parent outside it, as when the
  // shell that started the run in the background ends.
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
  if (pid_ > 0) setpgid(pid_, pid_);  // also here, so the group exists before any signal; EACCES after exec is harmless
  if (pid_ == 0) {
    // The child may reach exec before the parent runs again, so it does not rely on the parent's
    // call.
    setpgid(0, 0);
    // The close-on-exec flag stays with these descriptors and is not copied by dup2, so the server
    // inherits just the three standard ones from here.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // _exit skips the exit handlers and stream buffers copied from the test program, which would
    // otherwise run or be written twice. A caller sees 126 for a failed preparation and 127 for a
    // failed exec.
    if (in < 0 || o < 0 || e < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    // Zero leaves the inherited limit. Setting the hard limit as well keeps an unprivileged server
    // from raising its own.
    if (openFilesLimit_ != 0) {
      const rlimit limit{openFilesLimit_, openFilesLimit_};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

fs::path ServerProcess::LogPath() const { return workDir_ / kLogName; }

std::string ServerProcess::ReadFile(const fs::path& file) const {
  // Only regular files: opening a FIFO (a log made one by a test) would wait for a writer.
  std::error_code ignored;
  // A log that does not exist yet reads as empty text, so callers can poll from the start.
  if (!fs::is_regular_file(file, ignored)) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ServerProcess::LogText() const { return ReadFile(LogPath()); }
std::vector<std::string> ServerProcess::Messages() const { return LogMessages(LogText()); }
std::string ServerProcess::StdoutText() const { return ReadFile(ownDir_ / "stdout.txt"); }
std::string ServerProcess::StderrText() const { return ReadFile(ownDir_ / "stderr.txt"); }

::testing::AssertionResult ServerProcess::WaitForLog(const std::function<bool(const std::vector<std::string>&)>& holds,
                                                     const std::string& what, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so the condition is tried at least once even with a timeout of
    // zero. Each pass reads and splits the whole log again.
    if (holds(Messages())) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure() << "the log did not show " << what << " within " << timeout.count()
                                       << " ms; log: " << Printable(LogText());
}

::testing::AssertionResult ServerProcess::WaitForMessage(const std::string& message,
                                                         std::chrono::milliseconds timeout) {
  return WaitForMessageCount(message, 1, timeout);
}

::testing::AssertionResult ServerProcess::WaitForMessageCount(const std::string& message, std::size_t count,
                                                              std::chrono::milliseconds timeout) {
  return WaitForLog(
      [&](const std::vector<std::string>& messages) {
        // Only whole messages count, and more than asked for is enough: three copies satisfy a
        // count of two.
        return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message)) >= count;
      },
      std::to_string(count) + " x " + Printable(message), timeout);
}

::testing::AssertionResult ServerProcess::WaitUntilListening(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::string log = LogText();
    // While the text equals what the constructor found, it is taken for an earlier run's log; a
    // "Server listening" in it would otherwise end the wait at once.
    auto messages = log == earlierLog_ ? std::vector<std::string>{} : LogMessages(log);
    if (std::find(messages.begin(), messages.end(), "Server listening") != messages.end()) {
      return ::testing::AssertionSuccess();
    }
    for (const auto& m : messages) {
      // rfind with position 0 tests the beginning only. The colon keeps "Server listening" from
      // matching.
      if (m.rfind("Server: ", 0) == 0) {
        return ::testing::AssertionFailure() << "the endpoint reported " << Printable(m) << " instead of listening";
      }
    }
    // A false result here comes with exit_ filled in, so the message can use it. Noticing the end
    // saves waiting out the timeout.
    if (!IsRunning()) {
      return ::testing::AssertionFailure() << "the server ended (" << *exit_ << ") before it listened; stderr: "
                                           << Printable(StderrText());
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure() << "no \"Server listening\" within " << timeout.count()
                                       << " ms (was the window activated?); log: " << Printable(LogText())
                                       << "; stderr: " << Printable(StderrText());
}

// waitpid hands out the status of an ended child once, so it is kept and later calls answer from
// it. After that the process id may belong to another process and must not be signalled. A child
// halted by SIGSTOP still counts as running, since waitpid is not asked about stops.
bool ServerProcess::IsRunning() {
  if (exit_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_ = Decode(status);
    return false;
  }
  return true;
}

// Empty means still running at the deadline; the process is left as it is.
std::optional<ExitStatus> ServerProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (IsRunning()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return exit_;
}

// SIGTERM gives the server two seconds to end by itself. A stopped process does not act on it
// until continued, whereas SIGKILL ends that one too.
void ServerProcess::Kill() {
  if (!IsRunning()) return;
  kill(pid_, SIGTERM);
  if (WaitForExit(2s)) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Waits without a limit, as SIGKILL cannot be caught or ignored, and collects the child so that
  // no zombie remains.
  waitpid(pid_, &status, 0);
  exit_ = Decode(status);
}

// The log is printed raw to keep its lines apart, while the two output streams are escaped and
// shortened.
void ServerProcess::Describe(std::ostream& out) const {
  out << "[e2e] server work dir: " << workDir_ << "\n"
      << "[e2e] log:\n" << LogText() << "\n"
      << "[e2e] stdout: " << Printable(StdoutText()) << "\n"
      << "[e2e] stderr: " << Printable(StderrText()) << "\n";
}

}  // namespace e2e
