// The top-level window: its bounds and caption, the first activation, the
// close request (refused when the handler raises) and destruction.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/controls/StdCtrls.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

class FormTest : public ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
    form_->SetName("Form1");
    form_->OnActivate = [this](TForm*) { ++activations_; };
  }
  void TearDown() override {
    form_.reset();
    ApplicationFixture::TearDown();
  }

  std::unique_ptr<TForm> form_;
  int activations_ = 0;
};

TEST_F(FormTest, BoundsAndCaptionAtCreation) {
  QWidget* window = form_->Widget();
  EXPECT_TRUE(window->isWindow());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(682, 115, 320, 240));
  EXPECT_EQ(Ord(*form_, "Left"), 682);
  EXPECT_EQ(Ord(*form_, "Top"), 115);
  EXPECT_EQ(Ord(*form_, "Width"), 320);
  EXPECT_EQ(Ord(*form_, "Height"), 240);
  EXPECT_EQ(Ord(*form_, "ClientWidth"), 320);
  EXPECT_EQ(Ord(*form_, "ClientHeight"), 240);
  EXPECT_EQ(Str(*form_, "Caption"), "") << "the derived class sets it";
  SetStr(*form_, "Caption", "Form1");
  EXPECT_EQ(window->windowTitle(), "Form1");
  EXPECT_EQ(Str(*form_, "Name"), "Form1");
}

TEST_F(FormTest, ShownWindowKeepsItsClientArea) {
  form_->Show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form_->Widget()->isVisible());
  EXPECT_EQ(Ord(*form_, "Visible"), 1);
  EXPECT_EQ(form_->Widget()->geometry(), QRect(682, 115, 320, 240));
  SetOrd(*form_, "Left", 100);
  SetOrd(*form_, "ClientWidth", 400);
  EXPECT_EQ(form_->Widget()->geometry(), QRect(100, 115, 400, 240));
  SetOrd(*form_, "Visible", 0);
  EXPECT_FALSE(form_->Widget()->isVisible());
}

// WindowState asks the window system for the state. The offscreen platform
// carries out maximizing and full screen on its own (the window takes the
// screen's area); minimizing needs a window manager, so here only the state
// asked for is checked. Back to wsNormal, the window has its bounds again.
TEST_F(FormTest, WindowStateIsAskedOfTheWindowSystem) {
  form_->Show();
  QCoreApplication::processEvents();
  QWidget* window = form_->Widget();
  const QRect normal = window->geometry();
  const QRect screen = window->screen()->geometry();
  struct Case {
    const char* state;
    Qt::WindowState qt;
    bool fillsScreen;
  };
  const Case cases[] = {{"wsFullScreen", Qt::WindowFullScreen, true},
                        {"wsNormal", Qt::WindowNoState, false},
                        {"wsMaximized", Qt::WindowMaximized, true},
                        {"wsMinimized", Qt::WindowMinimized, false},
                        {"wsNormal", Qt::WindowNoState, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.state);
    SetStr(*form_, "WindowState", t.state);
    QCoreApplication::processEvents();
    EXPECT_EQ(Str(*form_, "WindowState"), t.state);
    EXPECT_EQ(window->windowState(), t.qt);
    if (t.fillsScreen) {
      EXPECT_GE(window->frameGeometry().width(), screen.width() * 9 / 10);
    }
    if (t.qt == Qt::WindowNoState) {
      EXPECT_EQ(window->geometry(), normal);
    }
  }
  EXPECT_THROW(SetStr(*form_, "WindowState", "wsHidden"), EUnknownEnumValue);
}

// The window is at most MaxSize pixels each way, whichever property asks
// for more; down to zero, sizes are kept as asked.
TEST_F(FormTest, SizeIsClampedToTheLargestWindow) {
  static_assert(TForm::MaxSize == 8192);
  struct Case {
    int asked;
    int read;
  };
  for (const Case& c : {Case{INT32_MIN, 0}, Case{-1, 0}, Case{0, 0}, Case{500, 500}, Case{8192, 8192},
                        Case{8193, 8192}, Case{100'000, 8192}, Case{QWIDGETSIZE_MAX, 8192}, Case{INT32_MAX, 8192}}) {
    for (const char* property : {"Width", "Height", "ClientWidth", "ClientHeight"}) {
      SetOrd(*form_, "Width", 320);
      SetOrd(*form_, "Height", 240);
      SetOrd(*form_, property, c.asked);
      const bool wide = std::string(property).find("Width") != std::string::npos;
      EXPECT_EQ(Ord(*form_, wide ? "Width" : "Height"), c.read) << property << "=" << c.asked;
      EXPECT_EQ(Ord(*form_, wide ? "ClientWidth" : "ClientHeight"), c.read) << property << "=" << c.asked;
      EXPECT_EQ(Ord(*form_, wide ? "Height" : "Width"), wide ? 240 : 320) << property << "=" << c.asked;
    }
  }
}

// The position makes room for the clamped size only, as a child's does for its own.
TEST_F(FormTest, PositionAtTheEndOfTheIntRangeLeavesRoomForTheClampedSize) {
  SetOrd(*form_, "Width", INT32_MAX);
  SetOrd(*form_, "Left", INT32_MAX);
  EXPECT_EQ(Ord(*form_, "Left"), INT32_MAX - TForm::MaxSize);
  EXPECT_EQ(form_->Widget()->geometry().width(), TForm::MaxSize);
}

// Children keep the largest size Qt allows: only the window has an image of its own.
TEST_F(FormTest, ChildOfTheFormIsNotClamped) {
  auto* button = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(form_.get()));
  button->SetParent(form_.get());
  SetOrd(*button, "Width", 100'000);
  EXPECT_EQ(Ord(*button, "Width"), 100'000);
}

TEST_F(FormTest, WindowPropertiesReachTheWindow) {
  EXPECT_EQ(Ord(*form_, "AlphaBlendValue"), 255);
  SetOrd(*form_, "AlphaBlendValue", 128);
  EXPECT_DOUBLE_EQ(form_->Widget()->windowOpacity(), 1.0) << "only while AlphaBlend is set";
  SetOrd(*form_, "AlphaBlend", 1);
  EXPECT_NEAR(form_->Widget()->windowOpacity(), 128 / 255.0, 0.01);
  SetOrd(*form_, "AlphaBlend", 0);
  EXPECT_DOUBLE_EQ(form_->Widget()->windowOpacity(), 1.0);
  EXPECT_EQ(Ord(*form_, "PixelsPerInch"), form_->Widget()->logicalDpiY());
  EXPECT_GT(Ord(*form_, "PixelsPerInch"), 0);
  EXPECT_EQ(GetPropValue(*form_, "WindowState"), "wsNormal");
  EXPECT_EQ(GetPropValue(*form_, "BorderStyle"), "bsSizeable");
  EXPECT_EQ(GetPropValue(*form_, "Position"), "poDesigned");
  EXPECT_EQ(GetPropValue(*form_, "BorderIcons"), "biSystemMenu,biMinimize,biMaximize");
  EXPECT_EQ(Str(*form_, "LCLVersion"), "0.1.0.0");
  EXPECT_NE(GetObjectProp(*form_, FindPropInfo(*form_, "HorzScrollBar")),
            GetObjectProp(*form_, FindPropInfo(*form_, "VertScrollBar")));
  EXPECT_EQ(GetObjectProp(*form_, FindPropInfo(*form_, "ActiveControl")), nullptr);
  SetOrd(*form_, "Color", 0x00FF00);
  EXPECT_EQ(form_->Widget()->palette().color(QPalette::Window), QColor(0, 255, 0));
  EXPECT_TRUE(form_->Widget()->autoFillBackground());
  SetOrd(*form_, "AllowDropFiles", 1);
  EXPECT_TRUE(form_->Widget()->acceptDrops());
}

TEST_F(FormTest, OnActivateRunsAtTheFirstActivationOnly) {
  int windowActivations = 0;
  struct TCounter : QObject {
    int& count;
    explicit TCounter(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::WindowActivate) ++count;
      return false;
    }
  } counter(windowActivations);
  form_->Widget()->installEventFilter(&counter);

  EXPECT_FALSE(form_->Activated());
  form_->Show();
  QCoreApplication::processEvents();
  EXPECT_EQ(activations_, 1);
  EXPECT_TRUE(form_->Activated());

  QWidget other;
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  form_->Widget()->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_GE(windowActivations, 2) << "the window really was activated again";
  EXPECT_EQ(activations_, 1);
}

TEST_F(FormTest, ErrorInOnActivateShowsTheErrorBox) {
  form_->OnActivate = [](TForm*) { throw EInOutError("File not found", 2); };
  form_->Show();
  QCoreApplication::processEvents();
  ASSERT_EQ(errorBoxes_.size(), 1u);
  EXPECT_EQ(errorBoxes_[0].substr(0, 15), "File not found.");
}

TEST_F(FormTest, CloseRunsOnCloseAndHidesTheWindow) {
  std::vector<TForm*> closed;
  form_->OnClose = [&](TForm* sender, int& action) {
    closed.push_back(sender);
    EXPECT_EQ(action, TForm::caFree);
  };
  form_->Show();
  form_->Close();
  EXPECT_EQ(closed, std::vector<TForm*>{form_.get()});
  EXPECT_FALSE(form_->Widget()->isVisible());
}

TEST_F(FormTest, CloseButtonRunsOnCloseAsAnEntry) {
  int closes = 0;
  form_->OnClose = [&](TForm*, int&) {
    ++closes;
    EXPECT_TRUE(Application->InEvent());
  };
  form_->Show();
  EXPECT_TRUE(form_->Widget()->close());  // what the window's close button does
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form_->Widget()->isVisible());
}

TEST_F(FormTest, RaisingOnCloseRefusesTheCloseAndShowsTheErrorBox) {
  form_->OnClose = [](TForm*, int&) { throw EInOutError("I/O error 103", 103); };
  form_->Show();
  EXPECT_FALSE(form_->Widget()->close());
  EXPECT_TRUE(form_->Widget()->isVisible()) << "the program keeps running";
  ASSERT_EQ(errorBoxes_.size(), 1u);
  EXPECT_EQ(errorBoxes_[0], TApplication::ErrorBoxText("I/O error 103"));

  // The close operation called inside an entry (the quit instruction): the
  // error ends that entry and refuses the close as well.
  bool after = false;
  Application->HandleEvent([&] {
    form_->Close();
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_TRUE(form_->Widget()->isVisible());
  EXPECT_EQ(errorBoxes_.size(), 2u);
}

TEST_F(FormTest, CloseActionNoneKeepsTheWindowOpen) {
  form_->OnClose = [](TForm*, int& action) { action = TForm::caNone; };
  form_->Show();
  form_->Close();
  EXPECT_TRUE(form_->Widget()->isVisible());
  EXPECT_FALSE(form_->Widget()->close());
  EXPECT_TRUE(form_->Widget()->isVisible());
}

TEST_F(FormTest, CloseAskedInsideAnEntryWaitsForTheLoop) {
  int closes = 0;
  form_->OnClose = [&](TForm*, int&) { ++closes; };
  form_->Show();
  Application->HandleEvent([&] {
    form_->Widget()->close();  // delivered by the window system while an entry runs
    EXPECT_EQ(closes, 0);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form_->Widget()->isVisible());
}

// OnCloseRequest hears the window system's close alone, and may keep the
// window open; the program's own closes (Close, QWidget::close as the signal
// handler calls it) do not ask it.
TEST_F(FormTest, CloseRequestOfTheWindowSystemMayKeepTheWindowOpen) {
  int requests = 0, closes = 0;
  bool canClose = false;
  form_->OnCloseRequest = [&](TForm* sender, bool& allowed) {
    EXPECT_EQ(sender, form_.get());
    EXPECT_TRUE(Application->InEvent());
    ++requests;
    allowed = canClose;
  };
  form_->OnClose = [&](TForm*, int&) { ++closes; };
  form_->Show();
  EXPECT_FALSE(WindowSystemClose(form_->Widget()));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(form_->Widget()->isVisible());

  // Delivered while an entry runs: asked once the loop is back.
  Application->HandleEvent([&] { EXPECT_FALSE(WindowSystemClose(form_->Widget())); });
  EXPECT_EQ(requests, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(form_->Widget()->isVisible());

  canClose = true;
  EXPECT_TRUE(WindowSystemClose(form_->Widget()));
  EXPECT_EQ(requests, 3);
  EXPECT_EQ(closes, 1);

  canClose = false;
  form_->Show();
  EXPECT_TRUE(form_->Widget()->close());
  EXPECT_EQ(closes, 2);
  form_->Show();
  form_->Close();
  EXPECT_EQ(closes, 3);
  EXPECT_EQ(requests, 3) << "the program's own closes ask nobody";
}

TEST_F(FormTest, OnDestroyRunsBeforeTheComponentsGo) {
  auto* button = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(form_.get()));
  button->SetName("Button1");
  button->SetParent(form_.get());
  QPointer<QWidget> buttonWidget = button->Widget();
  bool seenButton = false;
  form_->OnDestroy = [&](TForm* sender) { seenButton = sender->FindComponent("Button1") != nullptr; };
  form_.reset();
  EXPECT_TRUE(seenButton);
  EXPECT_TRUE(buttonWidget.isNull()) << "destroyed once, with its control";
}

TEST_F(FormTest, ClickOnTheFormOutsideChildren) {
  std::vector<std::string> clicks;
  form_->OnClick = [&](TControl* sender) { clicks.push_back(sender->Name()); };
  auto* button = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(form_.get()));
  button->SetName("Button1");
  button->SetParent(form_.get());
  button->OnClick = form_->OnClick;
  form_->Show();
  MouseClick(form_->Widget(), QPoint(300, 200));
  MouseClick(button->Widget());
  EXPECT_EQ(clicks, (std::vector<std::string>{"Form1", "Button1"}));
}

// Records the text a button shows each time it is painted.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QPushButton* button) : button_(button) { button->installEventFilter(this); }
  std::vector<QString> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::Paint) painted.push_back(button_->text());
    return false;
  }

 private:
  QPushButton* button_;
};

void ProcessEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST_F(FormTest, ChangesInQuickSuccessionArePaintedTogetherAndTheLastOneIsPainted) {
  auto* button = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(form_.get()));
  button->SetName("Button1");
  button->SetParent(form_.get());
  form_->Show();
  ProcessEventsFor(100);
  auto* pushButton = qobject_cast<QPushButton*>(button->Widget());
  ASSERT_NE(pushButton, nullptr);
  PaintRecorder recorder(pushButton);

  // A client sending instructions back to back: the event loop is idle
  // between any two changes, but a repaint waits for the end of the frame.
  const int changes = 20;
  for (int i = 0; i < changes; ++i) {
    SetStr(*button, "Caption", "Step" + std::to_string(i));
    QCoreApplication::processEvents();
  }
  const size_t paintedMeanwhile = recorder.painted.size();
  EXPECT_LT(paintedMeanwhile, static_cast<size_t>(changes / 2)) << "painted after nearly every change";

  SetStr(*button, "Caption", "Last");
  ProcessEventsFor(300);
  ASSERT_GT(recorder.painted.size(), paintedMeanwhile) << "the last change was never painted";
  EXPECT_EQ(recorder.painted.back(), "Last");
}

// Makes every painting of a widget take `ms` milliseconds of CPU time, as a
// painting of thousands of controls stacked under it would.
class SlowPainting : public QObject {
 public:
  SlowPainting(QWidget* widget, int ms) : widget_(widget), ms_(ms) { widget->installEventFilter(this); }
  int paintings = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) {
      ++paintings;
      QElapsedTimer busy;
      busy.start();
      while (busy.elapsed() < ms_) {
      }
    }
    return false;
  }

 private:
  QWidget* widget_;
  int ms_;
};

class FormPaintingTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    button_ = dynamic_cast<TControl*>(ClassInfoOf("TButton").Create(form_.get()));
    button_->SetName("Button1");
    button_->SetParent(form_.get());
    form_->Show();
    ProcessEventsFor(100);
    pushButton_ = qobject_cast<QPushButton*>(button_->Widget());
    ASSERT_NE(pushButton_, nullptr);
  }

  // A client sending instructions back to back for `ms`: each changes the
  // caption, and the event loop runs between any two. Returns the number of changes.
  int StreamOfChanges(int ms) {
    QElapsedTimer clock;
    clock.start();
    int changes = 0;
    while (clock.elapsed() < ms) {
      SetStr(*button_, "Caption", "Step" + std::to_string(changes++));
      QCoreApplication::processEvents();
    }
    return changes;
  }

  TControl* button_ = nullptr;
  QPushButton* pushButton_ = nullptr;
};

TEST_F(FormPaintingTest, AfterAQuietSpellAChangeIsPaintedAtTheNextTurnOfTheLoop) {
  PaintRecorder recorder(pushButton_);
  StreamOfChanges(50);
  ProcessEventsFor(200);  // quiet
  SetStr(*button_, "Caption", "Now");
  QCoreApplication::processEvents();  // one turn, no waiting for a frame
  ASSERT_FALSE(recorder.painted.empty());
  EXPECT_EQ(recorder.painted.back(), "Now");
}

TEST_F(FormPaintingTest, PaintingsLongerThanAFrameTakeABoundedShareOfASteadyStream) {
  // Each painting takes longer than a display frame: painting whenever the
  // last one began a frame ago would paint between nearly every two changes.
  const int paintMs = 20;
  SlowPainting slow(pushButton_, paintMs);
  QElapsedTimer clock;
  clock.start();
  const int changes = StreamOfChanges(600);
  const double elapsed = static_cast<double>(clock.elapsed());
  const double share = slow.paintings * paintMs / elapsed;
  EXPECT_GT(slow.paintings, 0) << "nothing painted during the stream";
  EXPECT_LT(share, 0.5) << slow.paintings << " paintings of " << paintMs << " ms in " << elapsed << " ms";
  EXPECT_GT(changes, 2 * slow.paintings) << "painted after nearly every change";

  // However slow the painting, a change after a quiet spell shows at once.
  PaintRecorder recorder(pushButton_);
  ProcessEventsFor(400);
  SetStr(*button_, "Caption", "Now");
  QCoreApplication::processEvents();
  ASSERT_FALSE(recorder.painted.empty());
  EXPECT_EQ(recorder.painted.back(), "Now");
}

TEST_F(FormTest, DoCreateRunsOnCreate) {
  std::vector<TForm*> created;
  form_->OnCreate = [&](TForm* sender) { created.push_back(sender); };
  form_->DoCreate();
  EXPECT_EQ(created, std::vector<TForm*>{form_.get()});
}

}  // namespace
