// The self-pipe that carries termination signals into the event loop.
#include "toolkit/net/SignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <system_error>

namespace {
// Written by the signal handler, so plain values only.
int pipeRead = -1;
int pipeWrite = -1;
constexpr int kMaxCaught = 8;
int caught[kMaxCaught];
int caughtCount = 0;

// Gives every caught signal its default action back. Async-signal-safe
// (sigemptyset and sigaction only), as the handler calls it.
void RestoreDefaultActions() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int i = 0; i < caughtCount; ++i) sigaction(caught[i], &byDefault, nullptr);
}

// Async-signal-safe: resets every caught signal to its default action and
// writes one byte. A full pipe already holds a byte, so a failed write loses nothing.
extern "C" void OnTerminationSignal(int) {
  const int savedErrno = errno;
  RestoreDefaultActions();
  const char byte = 1;
  (void)!::write(pipeWrite, &byte, 1);
  errno = savedErrno;
}
}  // namespace

TSignalPipe::TSignalPipe(std::initializer_list<int> caughtSignals, std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  pipeRead = ends[0];
  pipeWrite = ends[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipeRead, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });

  struct sigaction handler {};
  handler.sa_handler = OnTerminationSignal;
  sigemptyset(&handler.sa_mask);
  for (int sig : caughtSignals) sigaddset(&handler.sa_mask, sig);  // one handler at a time
  handler.sa_flags = SA_RESTART;
  for (int sig : caughtSignals) {
    struct sigaction previous {};
    if (caughtCount == kMaxCaught || sigaction(sig, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    caught[caughtCount++] = sig;
    sigaction(sig, &handler, nullptr);
  }
}

TSignalPipe::~TSignalPipe() {
  RestoreDefaultActions();
  caughtCount = 0;
  notifier_.reset();
  ::close(pipeRead);
  ::close(pipeWrite);
  pipeRead = pipeWrite = -1;
}

void TSignalPipe::Drain() {
  char bytes[16];
  bool arrived = false;
  ssize_t n;
  while ((n = ::read(pipeRead, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)) arrived = arrived || n > 0;
  if (!arrived) return;
  notifier_->setEnabled(false);  // the first signal counts; later ones act by default
  if (onSignal_) onSignal_();
}
