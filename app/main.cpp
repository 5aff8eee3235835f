// Program entry: initialise the toolkit, create the main window from its
// stored description, run the event loop, destroy the window at the end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cerrno>

#include "app/Form1.h"
#include "toolkit/controls/Application.h"
#include "toolkit/runtime/FormatSettings.h"
#include "toolkit/net/SignalPipe.h"

// A standard descriptor the program was started without would be handed to
// the first file or socket opened later (the display connection, the log),
// and the reports of lost log lines meant for standard output would land
// there, corrupting it. Each missing one is taken by /dev/null, so that such
// reports are dropped instead.
static void HoldStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// SIGTERM, SIGINT or SIGHUP closes the main window the way its close button
// does (the current client is told "exit", the log ends with "Server
// deactivated"), and the program ends with status 0 even when the close
// handler fails (a log that was never opened cannot be closed).
static void CloseOnSignal() {
  if (Application && Application->InEvent()) {  // a nested loop: close once the entry is over
    QTimer::singleShot(0, CloseOnSignal);
    return;
  }
  if (Form1 && Form1->Widget()->close()) return;  // the close ends the loop itself
  QCoreApplication::exit(0);
}

int main(int, char** argv) {
  HoldStandardDescriptors();
  // A pipe or socket whose reader went away (standard error, the log, a
  // client) then fails the write with EPIPE instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  // The program takes no arguments: Qt sees only the program name, so its own
  // settings come from its environment alone (QT_QPA_PLATFORM, DISPLAY).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication toolkit(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's close handler ends the loop
  LoadFormatSettings();

  TApplication application;
  Form1 = new TForm1();
  TSignalPipe terminationSignals({SIGTERM, SIGINT, SIGHUP}, CloseOnSignal);
  Form1->Show();
  QApplication::exec();
  delete Form1;
  return 0;
}
