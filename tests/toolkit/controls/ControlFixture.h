#pragma once
// Shared by the control and form tests: an application object whose error
// box records what it was asked to show, property access by name, and user
// actions sent to widgets the way the window system delivers them.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/runtime/StringList.h"
#include "toolkit/runtime/TypInfo.h"

class TRecordingPresenter : public TErrorPresenter {
 public:
  explicit TRecordingPresenter(std::vector<std::string>& shown) : shown_(shown) {}
  void Show(const std::string& title, const std::string& text) override { shown_.push_back(text); }

 private:
  std::vector<std::string>& shown_;
};

class ApplicationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Application) ownApplication_ = std::make_unique<TApplication>();
    Application->SetPresenter(std::make_unique<TRecordingPresenter>(errorBoxes_));
  }
  void TearDown() override {
    Application->SetPresenter(std::make_unique<TMessageBoxPresenter>());
    ownApplication_.reset();
  }

  std::vector<std::string> errorBoxes_;

 private:
  std::unique_ptr<TApplication> ownApplication_;
};

inline int64_t Ord(TComponent& c, const std::string& name) { return GetOrdProp(c, FindPropInfo(c, name)); }
inline void SetOrd(TComponent& c, const std::string& name, int64_t v) { SetOrdProp(c, FindPropInfo(c, name), v); }
inline std::string Str(TComponent& c, const std::string& name) { return GetStrProp(c, FindPropInfo(c, name)); }
inline void SetStr(TComponent& c, const std::string& name, const std::string& v) {
  SetStrProp(c, FindPropInfo(c, name), v);
}
inline TStrings* List(TComponent& c, const std::string& name) {
  return dynamic_cast<TStrings*>(GetObjectProp(c, FindPropInfo(c, name)));
}
inline void SetList(TComponent& c, const std::string& name, std::vector<std::string> entries) {
  TStringList source(std::move(entries));
  SetObjectProp(c, FindPropInfo(c, name), &source);
}

// A left-button press and release at `pos` of `widget`, delivered as Qt
// delivers the user's: unaccepted presses travel on to the parent.
inline void MouseClick(QWidget* widget, QPoint pos) {
  const QPointF local(pos);
  const QPointF global = widget->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

inline void MouseClick(QWidget* widget) { MouseClick(widget, widget->rect().center()); }

// A close of the window as the window system asks for it (a window manager's
// close button): a spontaneous close event, which sendEvent cannot deliver.
// True when the window accepted it. (Qt hides an accepted window only for a
// close that comes through its platform window; here it stays shown.)
inline bool WindowSystemClose(QWidget* window) {
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QCoreApplication::instance()->notify(window, &close);
  return close.isAccepted();
}

// A key press and release on `widget`; a key the widget ignores travels on
// to its parents, as the user's does. `text` is what the key types.
inline void KeyPress(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}
