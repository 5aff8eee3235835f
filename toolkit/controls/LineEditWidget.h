#pragma once
// The one-line editor of the edit and the combo box. With AutoSelect (the
// default) it selects all of its text when Tab, Shift+Tab or a mnemonic gives
// it the focus, as QLineEdit does; without, the text is left as it was and
// the cursor where it stood. A MaxLength of 0 is no limit at all: QLineEdit's
// own default of 32767 characters would cut longer texts without a word.
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

class TLineEditWidget : public QLineEdit {
 public:
  bool AutoSelect = true;

  TLineEditWidget() { setMaxLength(std::numeric_limits<int>::max()); }

  // The limit as written (below 0 counts as 0); 0: none.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) {
    maxLength_ = std::max(0, length);
    setMaxLength(maxLength_ == 0 ? std::numeric_limits<int>::max() : maxLength_);
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    if (AutoSelect) {
      QLineEdit::focusInEvent(event);
      return;
    }
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
  }

 private:
  int maxLength_ = 0;
};
