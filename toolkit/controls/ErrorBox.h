#pragma once
// The real error box: a non-blocking, application-modal message box with an
// error icon and the buttons OK and Cancel. The event loop (and with it every
// socket notifier) keeps running while it is up. Cancel ends the process at
// once with exit status 0; OK just closes the box. The message also goes to
// standard error, so a server on a virtual screen leaves a trace.
//
// At most one box is open at a time. An error while it is open opens no
// window and writes nothing; it is only counted, and when the box closes one
// line on standard error tells how many came, for example
// "tobrel: 3 more errors while the error box was open". The next error after
// that opens a box again.
#include <QPointer>
#include <cstddef>

#include "toolkit/controls/Application.h"

class QMessageBox;

class TMessageBoxPresenter : public TErrorPresenter {
 public:
  ~TMessageBoxPresenter() override;
  void Show(const std::string& title, const std::string& text) override;

  // "<title>: 1 more error while the error box was open", or "N more errors".
  static std::string UnshownReport(const std::string& title, std::size_t count);

 private:
  void Closed(int result);

  QPointer<QMessageBox> box_;
  std::string title_;  // of the open box
  std::size_t unshown_ = 0;
};
