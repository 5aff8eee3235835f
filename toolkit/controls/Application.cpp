/*
 * Turns an exception that escapes an event into an error box, so that the event loop goes on. The
 * first TApplication to be created installs HandleEvent as the event-entry hook, and its
 * destructor takes the hook out again. A depth counter leaves the catching to the outermost entry,
 * which passes the error to the presenter.
 */
#include "toolkit/controls/Application.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>

#include "toolkit/controls/ErrorBox.h"
#include "toolkit/runtime/Exceptions.h"

TApplication* Application = nullptr;

static std::string ReadExePath() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "tobrel";
  return std::string(buf, static_cast<size_t>(n));
}

TApplication::TApplication() : exeName_(ReadExePath()), presenter_(std::make_unique<TMessageBoxPresenter>()) {
  std::string file = ExeFileName();
  auto dot = file.rfind('.');
  // "tool.v1.bin" gives "tool.v1"; ".tool" stays whole.
  title_ = (dot == std::string::npos || dot == 0) ? file : file.substr(0, dot);
  if (!Application) {
    Application = this;
    SetEventEntryHook([this](const TEventEntry& entry) { HandleEvent(entry); });
  }
}

TApplication::~TApplication() {
  if (Application == this) {
    SetEventEntryHook({});
    Application = nullptr;
  }
}

std::string TApplication::ExeFileName() const {
  auto slash = exeName_.rfind('/');
  return slash == std::string::npos ? exeName_ : exeName_.substr(slash + 1);
}

void TApplication::HandleEvent(const std::function<void()>& entry) {
  if (depth_ > 0) {  // nested: the outer entry catches
    entry();
    return;
  }
  ++depth_;
  try {
    entry();
  } catch (const Exception& e) {
    // Cleared before the box is shown, so that an event arriving while it is open counts as an
    // outermost entry and catches its own errors.
    depth_ = 0;
    ShowException(e);
    return;
  } catch (const std::exception& e) {
    depth_ = 0;
    ShowException(Exception(e.what()));
    return;
  }
  --depth_;
}

std::string TApplication::ErrorBoxText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";
  return text;
}

void TApplication::ShowException(const Exception& e) { presenter_->Show(title_, ErrorBoxText(e.Message())); }

void TApplication::SetPresenter(std::unique_ptr<TErrorPresenter> presenter) { presenter_ = std::move(presenter); }
