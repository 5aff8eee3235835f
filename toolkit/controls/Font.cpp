// A control's font on its widget: the Qt font and the palette's text colours.
#include <QApplication>
#include <QFont>
#include <QWidget>
#include <algorithm>

#include "toolkit/controls/ControlParts.h"
#include "toolkit/controls/Graphics.h"

void TFont::SetSize(int points) {
  size_ = std::max(0, points);
  Apply();
}

void TFont::SetBold(bool bold) {
  bold_ = bold;
  Apply();
}

void TFont::SetItalic(bool italic) {
  italic_ = italic;
  Apply();
}

void TFont::SetUnderline(bool underline) {
  underline_ = underline;
  Apply();
}

void TFont::SetName(const std::string& name) {
  name_ = name.empty() ? "default" : name;
  Apply();
}

void TFont::SetColor(int32_t color) {
  color_ = color;
  Apply();
}

void TFont::Apply() {
  if (!widget_) return;
  // What the widget would have without a font of its own (its parent's),
  // with what was set laid over it.
  QFont font = widget_->parentWidget() ? widget_->parentWidget()->font() : QApplication::font(widget_);
  if (name_ != "default") font.setFamilies({QString::fromStdString(name_)});
  if (size_ > 0) font.setPointSize(size_);
  font.setBold(bold_);
  font.setItalic(italic_);
  font.setUnderline(underline_);
  widget_->setFont(font);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    ApplyColor(*widget_, role, color_, false);
  if (OnChange) OnChange();
}
