// Long captions are painted cut to what can show: where the caption begins at
// the left edge the pixels are those Qt paints with the whole caption; a
// centred one is its start, as many characters as twice the widget's width
// (the middle of a caption far wider than the widget was never legible).
// The widget keeps its whole text and its size.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <string>

#include "ControlsTestFixture.h"

namespace {

struct CaptionCase {
  std::string cls;
  std::function<QWidget*(const QString&)> plain;  // the Qt widget as the control sets it up
  bool centred = false;
};

QLabel* PlainLabel(const QString& text, bool framed) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setBuddy(label);
  if (framed) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setText(text);
  return label;
}

TEST_F(ControlsTest, ALongCaptionPaintsAsQtPaintsItWhole) {
  const std::vector<CaptionCase> cases = {
      {"TButton", [](const QString& t) { return new QPushButton(t); }, true},
      {"TToggleBox",
       [](const QString& t) {
         auto* button = new QPushButton(t);
         button->setCheckable(true);
         return button;
       },
       true},
      {"TCheckBox", [](const QString& t) { return new QCheckBox(t); }},
      {"TRadioButton", [](const QString& t) { return new QRadioButton(t); }},
      {"TGroupBox", [](const QString& t) { return new QGroupBox(t); }},
      {"TLabel", [](const QString& t) { return PlainLabel(t, false); }},
      {"TStaticText", [](const QString& t) { return PlainLabel(t, true); }},
  };
  // Far more characters than any widget has pixels, with a mnemonic.
  std::string caption = "&Long caption ";
  for (int i = 0; caption.size() < 50'000; ++i) caption += "word" + std::to_string(i) + " ";
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.cls);
    TControl* control = Place(c.cls, "Long" + c.cls.substr(1));
    SetStr(*control, "Caption", caption);
    QWidget* widget = control->Widget();
    if (c.cls != "TLabel") widget->setGeometry(0, 0, 300, 60);
    const QString whole = QString::fromStdString(caption);
    std::unique_ptr<QWidget> plain(c.plain(c.centred ? whole.left(2 * 300 + 4) : whole));
    plain->setParent(form_->Widget());
    plain->setGeometry(widget->geometry());
    plain->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(Str(*control, "Caption"), caption) << "the whole text is kept";
    EXPECT_EQ(widget->size(), plain->size());
    EXPECT_EQ(widget->grab(QRect(0, 0, 300, 60)).toImage(), plain->grab(QRect(0, 0, 300, 60)).toImage());
  }
}

}  // namespace
