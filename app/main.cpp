// Program entry: initialise the toolkit, create the main window from its
// stored description, run the event loop, destroy the window at the end.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>

#include "app/Form1.h"
#include "toolkit/Application.h"
#include "toolkit/FormatSettings.h"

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

int main(int, char** argv) {
  HoldStandardDescriptors();
  // The program takes no arguments: Qt sees only the program name, so its own
  // settings come from its environment alone (QT_QPA_PLATFORM, DISPLAY).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication toolkit(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's close handler ends the loop
  LoadFormatSettings();

  TApplication application;
  Form1 = new TForm1();
  Form1->Show();
  QApplication::exec();
  delete Form1;
  return 0;
}
