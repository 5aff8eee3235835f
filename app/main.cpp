// Program entry: read the command line, initialise the toolkit, create the
// main window from its stored description, run the event loop, destroy the
// window at the end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/Options.h"
#include "app/QtMessages.h"
#include "app/QtPlatform.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/SharedIcons.h"
#include "toolkit/net/OpenFilesLimit.h"
#include "toolkit/net/SignalPipe.h"
#include "toolkit/runtime/FormatSettings.h"
#include "toolkit/runtime/StandardError.h"
#include "util/LostLineReports.h"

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

// Takes the outcome of reading the command line; prints the help, the
// version or the mistake and returns the exit status, or returns -1 when the
// program is to serve.
static int AnswerCommandLine(const TProgramOptions& options) {
  switch (options.Action) {
    case TProgramOptions::TAction::ShowHelp:
      std::fputs(kUsageText, stdout);
      return 0;
    case TProgramOptions::TAction::ShowVersion:
      std::fputs("tobrel " TOBREL_VERSION "\n", stdout);
      return 0;
    case TProgramOptions::TAction::UsageError:
      std::fprintf(stderr, "tobrel: %s\n\n%s", options.Error.c_str(), kUsageText);
      return 2;
    case TProgramOptions::TAction::Serve:
      break;
  }
  return -1;
}

// Qt's arguments: the program name, Qt's options from the command line and
// the platform chosen for a Wayland session with Xwayland. They must live as
// long as the application object.
static std::vector<char*> QtArgumentVector(char* programName, std::vector<std::string>& qtArguments) {
  const std::string platform = ChosenQtPlatform([](const char* name) { return std::getenv(name); }, qtArguments);
  if (!platform.empty()) {
    qtArguments.push_back("-platform");
    qtArguments.push_back(platform);
  }
  std::vector<char*> vector{programName};
  for (std::string& argument : qtArguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  return vector;
}

// Listening starts at the window's first activation. A compositor that never
// activates it (one without a seat, such as a headless one) would leave the
// server waiting without a word; after two seconds it says so, once.
static void TellIfActivationWaits() {
  QTimer::singleShot(2000, [] {
    if (!Form1 || Form1->Activated()) return;
    ReportOnStandardError("tobrel: waiting for the window to be activated; the server listens on port " +
                          std::to_string(Form1->Server->Port) + " once it is");
  });
}

// A count of lost log lines is written by the event loop once its second
// is over, also when no further line is lost.
static void FlushLostLineCountsByTimer() {
  SetLostLineFlushScheduler([](std::chrono::steady_clock::time_point due) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    QTimer::singleShot(std::max(wait, std::chrono::milliseconds(0)), Qt::PreciseTimer, QCoreApplication::instance(),
                       FlushLostLineCount);
  });
}

int main(int argc, char** argv) {
  HoldStandardDescriptors();
  TProgramOptions options = ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (const int status = AnswerCommandLine(options); status >= 0) return status;
  RaiseOpenFilesLimit();
  // A pipe or socket whose reader went away (standard error, the log, a
  // client) then fails the write with EPIPE instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  SendQtMessagesWithoutWaiting();
  std::vector<char*> qtArgv = QtArgumentVector(argv[0], options.QtArguments);
  int qtArgc = static_cast<int>(qtArgv.size()) - 1;
  QApplication toolkit(qtArgc, qtArgv.data());
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's close handler ends the loop
  UseSharedIconStyle();  // dialogs opened and closed must not fill the pixmap cache
  LoadFormatSettings();
  FlushLostLineCountsByTimer();

  TApplication application;
  Form1 = new TForm1();
  Form1->Server->Peers = options.Peers;
  TSignalPipe terminationSignals({SIGTERM, SIGINT, SIGHUP}, CloseOnSignal);
  Form1->Show();
  TellIfActivationWaits();
  QApplication::exec();
  delete Form1;
  return 0;
}
