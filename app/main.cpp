// Program entry: initialise the toolkit, create the main window from its
// stored description, run the event loop, destroy the window at the end.
#include <QApplication>

#include "app/Form1.h"
#include "toolkit/Application.h"
#include "toolkit/FormatSettings.h"

int main(int, char** argv) {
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
