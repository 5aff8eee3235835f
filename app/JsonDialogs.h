#pragma once
// Dialogs for JSON requests: the dialog op opens one of Qt's own widget
// dialogs (a message, a yes/no question, a text input, a chooser of files to
// open, of a file to save, of a directory, of a colour), window-modal to the
// main window and shown with open(), never exec(), so the event loop and
// every client go on being served while it is open; several may be open at
// once. The request is answered at once with {"dialog":N}, N counting the
// dialogs of the server's run from 1; the user's answer comes later, once, as
// the event line {"event":"dialog","name":"Form1","dialog":N,"answer":...}
// to the connection that opened it. A dialog closed by its connection's
// going, or by the window's closing, is answered to nobody.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "protocol/wire/Json.h"
#include "toolkit/controls/Forms.h"

// The dialogs one connection has open; those still open when the list goes
// (with its connection) close unanswered.
class TJsonDialogList {
 public:
  TJsonDialogList() = default;
  TJsonDialogList(const TJsonDialogList&) = delete;
  TJsonDialogList& operator=(const TJsonDialogList&) = delete;
  ~TJsonDialogList() { CloseAll(); }

  void Add(int number, QDialog& dialog);
  // Takes an answered dialog out of the list, which then no longer closes it.
  void Remove(int number);
  // Closes every dialog still open, unanswered, with a log line each.
  void CloseAll();

 private:
  struct TEntry {
    int Number;
    QPointer<QDialog> Dialog;
    int LoopLevel;  // the event loops running when it opened
  };
  std::vector<TEntry> open_;
};

class TJsonDialogs {
 public:
  // At most this many dialogs exist at once, of all connections together
  // (each of Qt's file dialogs holds megabytes and a thread of its own).
  static constexpr int kMaxDialogs = 64;

  // `window` is the main window the dialogs are modal to.
  explicit TJsonDialogs(TForm& window, int maxDialogs = kMaxDialogs) : window_(window), maxDialogs_(maxDialogs) {}

  // Runs a dialog request: checks its fields (nothing opens when one is
  // wrong, or when kMaxDialogs exist: Refused), opens the dialog into `list`
  // and returns {"dialog":N}. When the user answers, `answer` gets the event
  // line, once.
  wire::TJsonValue Open(const wire::TJsonValue& request, TJsonDialogList& list,
                        std::function<void(const std::string& line)> answer);

 private:
  TForm& window_;
  int maxDialogs_;
  int opened_ = 0;
  // Every dialog made that is not deleted yet (a closed one may wait for an
  // event loop to end).
  std::vector<QPointer<QDialog>> existing_;
};
