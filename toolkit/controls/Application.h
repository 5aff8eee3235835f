#pragma once
// The application object: its title (the executable's file name without
// extension), the one catch point of every event entry, and the error box.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/runtime/EventEntry.h"

class Exception;

// Shows the error box. The real one is a non-blocking application-modal
// message box; tests install a recording one.
class TErrorPresenter {
 public:
  virtual ~TErrorPresenter() = default;
  // title, the full box text; OK returns to the event loop, Cancel ends the
  // process at once with status 0.
  virtual void Show(const std::string& title, const std::string& text) = 0;
};

class TApplication {
 public:
  TApplication();
  ~TApplication();

  // The running executable's file name without directory.
  std::string ExeFileName() const;
  // The executable's file name without extension.
  const std::string& Title() const { return title_; }

  // Runs one event entry (a socket event, a click, a window event). An
  // Exception that escapes it is shown in the error box and the loop goes on.
  // Entries nested inside a running entry (a click raised by a property write)
  // do not catch: their errors end the outer entry.
  void HandleEvent(const std::function<void()>& entry);
  bool InEvent() const { return depth_ > 0; }

  void ShowException(const Exception& e);
  // "<message>." (full stop added unless empty or present), blank line, and the two button hints.
  static std::string ErrorBoxText(const std::string& message);

  void SetPresenter(std::unique_ptr<TErrorPresenter> presenter);

 private:
  std::string exeName_;
  std::string title_;
  int depth_ = 0;
  std::unique_ptr<TErrorPresenter> presenter_;
};

// The process's application object, created by the main program before the
// main window (and by test fixtures). While it lives, its HandleEvent is the
// catch point that RunEventEntry (toolkit/runtime/EventEntry.h) runs entries through.
extern TApplication* Application;
