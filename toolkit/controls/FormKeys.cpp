// TForm's handling of the keys its focused control leaves to the window:
// Return presses the focused button or the default button, Escape the cancel
// button, as a dialog does (Qt does this only inside a QDialog).
#include <QKeyEvent>
#include <QWidget>

#include "toolkit/controls/Forms.h"
#include "toolkit/controls/StdCtrls.h"

namespace {

enum class TDialogKey { None, Return, Escape };

TDialogKey DialogKeyOf(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (key.key() == Qt::Key_Return && modifiers == Qt::NoModifier) return TDialogKey::Return;
  if (key.key() == Qt::Key_Enter && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) return TDialogKey::Return;
  if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) return TDialogKey::Escape;
  return TDialogKey::None;
}

bool CanBePressed(const TButton& button) { return button.Widget()->isVisible() && button.Widget()->isEnabled(); }

// The pressable button among `parent`'s controls, at any depth, whose mark
// (as `mark` reads it) is the latest; `best` holds the one found so far.
void FindLatestMarked(const TControl& parent, uint64_t (TButton::*mark)() const, TButton*& best) {
  for (TControl* child : parent.Controls()) {
    if (auto* button = dynamic_cast<TButton*>(child)) {
      const uint64_t own = (button->*mark)();
      if (own != 0 && (!best || own > (best->*mark)()) && CanBePressed(*button)) best = button;
    }
    if (!child->Controls().empty()) FindLatestMarked(*child, mark, best);
  }
}

}  // namespace

bool TForm::HandleUnusedKey(const QKeyEvent& key) {
  const TDialogKey dialogKey = DialogKeyOf(key);
  if (dialogKey == TDialogKey::None) return false;
  TButton* button = nullptr;
  if (dialogKey == TDialogKey::Return) {
    button = dynamic_cast<TButton*>(ControlOf(Widget()->focusWidget()));
    if (!button) FindLatestMarked(*this, &TButton::DefaultMark, button);
  } else {
    FindLatestMarked(*this, &TButton::CancelMark, button);
  }
  if (!button) return false;
  button->Press();
  return true;
}
