#pragma once
// Termination signals turned into events of the event loop (the self-pipe
// trick): the signal handler only writes a byte into a pipe, and a
// QSocketNotifier on the pipe's other end runs the program's reaction on the
// GUI thread, between two events like any other entry.
//
// The first of the signals is delivered that way; at the same moment every
// one of them goes back to its default action, so a second signal ends the
// process at once even when the reaction to the first hangs. A signal that
// was ignored when the process started (nohup, background jobs) stays
// ignored. One object per process.
#include <QObject>
#include <functional>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

class TSignalPipe : public QObject {
 public:
  // Takes the signals to catch and what to run, on the GUI thread, when the
  // first of them arrives. Raises std::system_error when the pipe cannot be made.
  TSignalPipe(std::initializer_list<int> caughtSignals, std::function<void()> onSignal);
  ~TSignalPipe() override;
  TSignalPipe(const TSignalPipe&) = delete;
  TSignalPipe& operator=(const TSignalPipe&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
