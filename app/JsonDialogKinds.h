#pragma once
// The dialogs of each kind for JSON requests, made from a request's fields
// and not shown yet: Qt's own message box (message: OK; question: Yes and
// No, Escape and the close button answering nothing), text input dialog,
// file dialog (never the desktop's) for open, save and directory, and
// colour dialog; and how each reads its answer once finished.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "protocol/wire/Json.h"

// A dialog made for a request, not shown yet, and how its answer is read
// once it has finished with `result` (QDialog::Accepted or Rejected).
struct TMadeDialog {
  QDialog* Dialog = nullptr;
  std::function<wire::TJsonValue(int result)> Answer;
  bool Secret = false;  // the answer is a password: not logged
};

// The kinds of dialog, in the order the docs list them.
const std::vector<std::string>& DialogKinds();

// Checks the fields of the request for its kind (one of DialogKinds), then
// makes the dialog, a child of `parent`. A field of the wrong type raises
// EJsonRequestError before anything is made.
TMadeDialog MakeDialog(const std::string& kind, const wire::TJsonValue& request, QWidget* parent);
