#pragma once
// The application a fuzzer of the interpreter runs in: Qt on the offscreen
// platform, the toolkit's application with an error presenter that only
// counts the boxes it would show, the widget classes registered, and the log
// in a directory of its own.
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "toolkit/controls/Application.h"
#include "util/common.h"
#include "widgets/Catalogue.h"

class CountingPresenter : public TErrorPresenter {
 public:
  void Show(const std::string&, const std::string&) override { ++shown; }
  int shown = 0;
};

struct FuzzApplication {
  // `name` names the program for Qt and the log file.
  explicit FuzzApplication(const char* name) {
    // Qt keeps references to argc and argv for the life of the application.
    static int argc = 1;
    static std::string programName;
    programName = name;
    static char* argv[] = {programName.data(), nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    qt = std::make_unique<QApplication>(argc, argv);
    application = std::make_unique<TApplication>();
    auto counting = std::make_unique<CountingPresenter>();
    presenter = counting.get();
    application->SetPresenter(std::move(counting));
    RegisterWidgetClasses();

    char pattern[] = "/tmp/tobrel-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    logPath = std::string(pattern) + "/" + name + ".log";
    F_DEBUG.AssignFile(logPath);
  }
  std::unique_ptr<QApplication> qt;
  std::unique_ptr<TApplication> application;
  CountingPresenter* presenter = nullptr;
  std::string logPath;
};
