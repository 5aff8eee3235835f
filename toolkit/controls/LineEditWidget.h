#pragma once
// The one-line editor of the edit and the combo box. With AutoSelect (the
// default) it selects all of its text when Tab, Shift+Tab or a mnemonic gives
// it the focus, as QLineEdit does; without, the text is left as it was and
// the cursor where it stood. A MaxLength of 0 is no limit at all: QLineEdit's
// own default of 32767 characters would cut longer texts without a word.
// A character case other than normal turns the text to upper or lower case
// on every change, typed, pasted or set. A password character of its own
// (QLineEdit has none) comes from a proxy of the application's style that
// only this editor uses.
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

class QStyle;

class TLineEditWidget : public QLineEdit {
 public:
  bool AutoSelect = true;

  TLineEditWidget();

  // The limit as written (below 0 counts as 0); 0: none.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) {
    maxLength_ = std::max(0, length);
    setMaxLength(maxLength_ == 0 ? std::numeric_limits<int>::max() : maxLength_);
  }

  enum class TCharCase { Normal, Upper, Lower };
  TCharCase CharCase() const { return charCase_; }
  void SetCharCase(TCharCase charCase);

  // The character shown for each one of a password (Password echo mode); 0:
  // the style's own.
  char16_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char16_t character);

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
  void ApplyCharCase();

  int maxLength_ = 0;
  TCharCase charCase_ = TCharCase::Normal;
  char16_t passwordChar_ = 0;
  QStyle* passwordStyle_ = nullptr;  // a child of the editor while a character is set
};
