// The one-line editor's character case and password character.
#include "toolkit/controls/LineEditWidget.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include "toolkit/controls/SharedIcons.h"

namespace {

// The application's style, but for the password character.
class TPasswordCharStyle : public QProxyStyle {
 public:
  explicit TPasswordCharStyle(char16_t character)
      : QProxyStyle(QStyleFactory::create(ApplicationStyleName())), character_(character) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return character_;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

 private:
  char16_t character_;
};

}  // namespace

TLineEditWidget::TLineEditWidget() {
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textChanged, this, [this] { ApplyCharCase(); });
}

void TLineEditWidget::SetCharCase(TCharCase charCase) {
  charCase_ = charCase;
  ApplyCharCase();
}

void TLineEditWidget::ApplyCharCase() {
  if (charCase_ == TCharCase::Normal) return;
  const QString shown = text();
  const QString cased = charCase_ == TCharCase::Upper ? shown.toUpper() : shown.toLower();
  if (cased == shown) return;
  const int cursor = cursorPosition();
  setText(cased);  // changes again, to a text that is already cased
  setCursorPosition(std::min(cursor, static_cast<int>(cased.size())));
}

void TLineEditWidget::SetPasswordChar(char16_t character) {
  if (character == passwordChar_) return;
  passwordChar_ = character;
  QStyle* old = passwordStyle_;
  passwordStyle_ = nullptr;
  if (character != 0) {
    passwordStyle_ = new TPasswordCharStyle(character);
    passwordStyle_->setParent(this);
  }
  // A change of style makes the editor take its password character anew.
  setStyle(passwordStyle_);
  delete old;
}
