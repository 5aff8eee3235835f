#pragma once
// The real error box: a non-blocking, application-modal message box with an
// error icon and the buttons OK and Cancel. The event loop (and with it every
// socket notifier) keeps running while it is up. Cancel ends the process at
// once with exit status 0; OK just closes the box. The message also goes to
// standard error, so a server on a virtual screen leaves a trace.
#include "toolkit/Application.h"

class TMessageBoxPresenter : public TErrorPresenter {
 public:
  void Show(const std::string& title, const std::string& text) override;
};
