#pragma once
// The one-line editor of the edit and the combo box. With AutoSelect (the
// default) it selects all of its text when Tab, Shift+Tab or a mnemonic gives
// it the focus, as QLineEdit does; without, the text is left as it was and
// the cursor where it stood.
#include <QFocusEvent>
#include <QLineEdit>

class TLineEditWidget : public QLineEdit {
 public:
  bool AutoSelect = true;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    if (AutoSelect) {
      QLineEdit::focusInEvent(event);
      return;
    }
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
  }
};
