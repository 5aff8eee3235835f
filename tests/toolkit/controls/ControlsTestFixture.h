#pragma once
// The fixture of the control tests (one file per *Controls.cpp and
// ControlsTest.cpp for what every control shares): a shown form that records
// the clicks of the controls placed on it, and the classes it can make.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ControlFixture.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/controls/StdCtrls.h"


// The catalogue's classes that `create` can make: the widget classes and the
// ancestor control classes.
inline std::vector<std::string> ConstructibleClasses() {
  std::vector<std::string> names;
  for (const TClassInfo* cls : CatalogueClasses())
    if (cls->IsControl && cls->Create) names.push_back(cls->ClassName);
  return names;
}

template <class W>
W* QtOf(TControl* control) {
  auto* widget = qobject_cast<W*>(control->Widget());
  EXPECT_NE(widget, nullptr) << control->ClassType().ClassName;
  return widget;
}

class ControlsTest : public ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
    form_->SetName("Form1");
    form_->OnClick = [this](TControl* sender) { clicks_.push_back(sender->Name()); };
    form_->Show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    form_.reset();
    ApplicationFixture::TearDown();
  }

  // A fresh control of the class, owned by the form, named but without parent or click handler.
  TControl* Make(const std::string& cls, const std::string& name) {
    auto* control = dynamic_cast<TControl*>(ClassInfoOf(cls).Create(form_.get()));
    EXPECT_NE(control, nullptr) << cls;
    control->SetName(name);
    return control;
  }
  // As a created widget ends up: on the form, reporting clicks.
  TControl* Place(const std::string& cls, const std::string& name) {
    TControl* control = Make(cls, name);
    control->SetParent(form_.get());
    control->OnClick = form_->OnClick;
    return control;
  }

  std::unique_ptr<TForm> form_;
  std::vector<std::string> clicks_;
};

using Clicks = std::vector<std::string>;

// The next widget that Tab reaches.
inline QWidget* NextTab(QWidget* widget) {
  QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// What the widget paints, as an image.
inline QImage Rendered(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  widget->render(&image);
  return image;
}

// The first and last column of the image where something is painted other
// than its background (its most frequent colour); {-1, -1} when nothing is.
struct TInk {
  int first, last;
};
inline TInk InkColumns(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) std::tie(background, most) = std::tie(colour, count);
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != background) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}
