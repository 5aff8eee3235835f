// Dialogs for JSON requests (see JsonDialogs.h).
#include "app/JsonDialogs.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/JsonDialogKinds.h"
#include "app/JsonErrors.h"
#include "app/JsonFields.h"
#include "app/JsonWatches.h"
#include "protocol/wire/NearestNames.h"
#include "util/LogValue.h"
#include "util/common.h"

using wire::TJsonValue;

namespace {

// Deletes the dialog once no event loop runs that started after `level`
// and each of the warning boxes whose loops ran when it closed is gone: such
// a box lives on its loop's stack and goes when that loop ends. The level
// alone does not tell: a dialog opened while another dialog's warning ran
// its loop may later run a warning's loop at that same level.
void DeleteAtLoopLevel(QDialog* dialog, int level, std::vector<QPointer<QDialog>> boxes) {
  std::erase_if(boxes, [](const QPointer<QDialog>& box) { return box.isNull(); });
  if (QThread::currentThread()->loopLevel() <= level && boxes.empty()) {
    delete dialog;
    return;
  }
  QTimer::singleShot(10, dialog, [dialog, level, boxes = std::move(boxes)] { DeleteAtLoopLevel(dialog, level, boxes); });
}

// Gives the keyboard back once a dialog has gone: to the dialog on the
// window that is still open and came last, else to the window, whose
// focused widget then takes the typed keys again (without a window manager
// nobody else would give it back).
void GiveBackFocus(QWidget* window) {
  if (!window || !window->isVisible()) return;
  QWidget* next = window;
  for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    if (dialog->isVisible()) next = dialog;
  }
  next->activateWindow();
}

}  // namespace

void TJsonDialogList::Add(int number, QDialog& dialog) {
  open_.push_back({number, &dialog, QThread::currentThread()->loopLevel()});
}

void TJsonDialogList::Remove(int number) {
  std::erase_if(open_, [&](const TEntry& entry) { return entry.Number == number; });
}

void TJsonDialogList::CloseAll() {
  std::vector<TEntry> open = std::exchange(open_, {});
  for (TEntry& entry : open) {
    QDialog* dialog = entry.Dialog.data();
    if (!dialog) continue;  // gone with the window already
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    // Qt's file dialog runs an event loop of its own for each of its
    // warnings (a file not found, a file to be replaced), the warning box on
    // that loop's stack: the box is closed, which ends its loop, and the
    // dialog is deleted once that loop is over.
    std::vector<QPointer<QDialog>> boxes;
    for (QDialog* box : dialog->findChildren<QDialog*>()) {
      if (!box->isVisible()) continue;
      boxes.emplace_back(box);
      box->reject();
    }
    const bool active = dialog->isActiveWindow();
    dialog->hide();
    QWidget* window = dialog->parentWidget();
    DeleteAtLoopLevel(dialog, entry.LoopLevel, std::move(boxes));
    LogMsg("dialog " + std::to_string(entry.Number) + " closed unanswered");
    if (active) GiveBackFocus(window);
  }
}

TJsonValue TJsonDialogs::Open(const TJsonValue& request, TJsonDialogList& list,
                              std::function<void(const std::string& line)> answer) {
  LogMsg("command: dialog");
  const std::string& kind = StringField(request, "kind");
  if (std::find(DialogKinds().begin(), DialogKinds().end(), kind) == DialogKinds().end())
    throw EJsonRequestError(json_code::kUnknownValue, "There is no dialog kind '" + kind + "'" + wire::DidYouMean(kind, DialogKinds()));
  std::erase_if(existing_, [](const QPointer<QDialog>& dialog) { return dialog.isNull(); });
  if (static_cast<int>(existing_.size()) >= maxDialogs_)
    throw EJsonRequestError(json_code::kRefused, "Too many open dialogs (at most " + std::to_string(maxDialogs_) + ")");
  TMadeDialog made = MakeDialog(kind, request, window_.Widget());
  QDialog* dialog = made.Dialog;
  existing_.emplace_back(dialog);
  const int number = ++opened_;
  LogMsg("dialog: " + kind + " " + std::to_string(number));
  list.Add(number, *dialog);
  QObject::connect(
      dialog, &QDialog::finished, dialog,
      [this, &list, dialog, number, made = std::move(made), answer = std::move(answer)](int result) {
        list.Remove(number);
        const TJsonValue value = made.Answer(result);
        const std::string answered = "dialog " + std::to_string(number) + " answered";
        LogMsg(made.Secret ? answered : LoggedValue(answered + ": ", wire::WriteJson(value)));
        dialog->deleteLater();
        GiveBackFocus(window_.Widget());
        TJsonValue extra;
        extra.Add("dialog", number).Add("answer", value);
        answer(EventLine("dialog", window_.Name(), extra));
      },
      Qt::SingleShotConnection);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  dialog->activateWindow();  // the keys a user types go to it
  TJsonValue ok;
  ok.Add("dialog", number);
  return ok;
}
