#include "toolkit/Forms.h"

#include <QBasicTimer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/Application.h"

// The form's window: passes activation and close requests and the keys its
// controls leave to the form, and paces its painting.
//
// Every change of a shown control asks the window for a repaint, which Qt
// would run as soon as the event loop is idle, that is between any two
// instructions of a client that sends them one after the other: the next
// instruction then waits for the painting of the previous one. A painting
// also repaints every control under the changed region, so with thousands of
// controls stacked in one place it takes longer than a display frame, and a
// frame between every two instructions would make a series of creates grow
// with the square of their number.
//
// So the window paints at once only when its last painting began a display
// frame or more ago and ended at least kGapPerPaintCost times its cost ago;
// otherwise it paints when that time has come, with everything that changed
// meanwhile in one go. Under a steady stream of instructions painting thus
// takes at most a quarter of the time, however long a painting takes, and
// ordinary forms, whose paintings are far shorter than a frame, are painted
// once a frame. After a quiet spell that long, a change is painted at once.
class TFormWidget : public QWidget {
 public:
  explicit TFormWidget(TForm* form) : form_(form) { clock_.start(); }
  void Forget() { form_ = nullptr; }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (form_) form_->HandleActivate();
        break;
      case QEvent::UpdateRequest: {
        const qint64 wait = NanosUntilPaintDue();
        if (wait > 0) {
          if (!frameTimer_.isActive())
            frameTimer_.start(static_cast<int>((wait + 999999) / 1000000), Qt::PreciseTimer, this);
        } else {
          Paint();
        }
        return true;
      }
      default:
        break;
    }
    return QWidget::event(event);
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != frameTimer_.timerId()) {
      QWidget::timerEvent(event);
      return;
    }
    Paint();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (form_ && form_->HandleUnusedKey(*event)) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    if (!form_ || form_->closingByCode_ || form_->HandleClose())
      event->accept();
    else
      event->ignore();
  }

 private:
  // After a painting that took T, the next one waits until this many times T
  // have passed since it ended: painting takes at most 1 / (1 + this) of the time.
  static constexpr qint64 kGapPerPaintCost = 3;

  // Nanoseconds until the next painting is due; 0 or less: now.
  qint64 NanosUntilPaintDue() const {
    if (!painted_) return 0;
    const qint64 now = clock_.nsecsElapsed();
    const qint64 frameOver = lastPaintStart_ + FrameNanos();
    const qint64 gapOver = lastPaintEnd_ + kGapPerPaintCost * PaintCost();
    return std::max(frameOver, gapOver) - now;
  }

  // Paints what changed (Qt's own handling of the repaint request) and notes its cost.
  void Paint() {
    frameTimer_.stop();
    lastPaintStart_ = clock_.nsecsElapsed();
    QEvent request(QEvent::UpdateRequest);
    QWidget::event(&request);
    lastPaintEnd_ = clock_.nsecsElapsed();
    previousCost_ = painted_ ? lastCost_ : lastPaintEnd_ - lastPaintStart_;
    lastCost_ = lastPaintEnd_ - lastPaintStart_;
    painted_ = true;
  }

  // The lesser of the last two paintings' costs: a single slow one (a font
  // used for the first time, the machine busy elsewhere) holds nothing back.
  qint64 PaintCost() const { return std::min(lastCost_, previousCost_); }

  // The display's frame time; 60 Hz where the screen does not tell.
  qint64 FrameNanos() const {
    const QScreen* shown = screen();
    qreal hertz = shown ? shown->refreshRate() : 0;
    if (!(hertz >= 24 && hertz <= 240)) hertz = 60;
    return static_cast<qint64>(1e9 / hertz);
  }

  TForm* form_;
  QElapsedTimer clock_;  // runs from the window's creation
  bool painted_ = false;
  qint64 lastPaintStart_ = 0, lastPaintEnd_ = 0;  // on clock_, in nanoseconds
  qint64 lastCost_ = 0, previousCost_ = 0;        // of the last two paintings
  QBasicTimer frameTimer_;                        // runs while a repaint waits for its time
};

namespace {

const int kCaptionKey = TControl::PropertyKey("Caption");
const int kAlphaBlendKey = TControl::PropertyKey("AlphaBlend");
const int kAlphaBlendValueKey = TControl::PropertyKey("AlphaBlendValue");

// Ends the event loop. Not quit(): in Qt 6 that first asks every other open
// window (an error box) to close, and a window refusing it cancels the end.
void EndEventLoop() { QCoreApplication::exit(0); }

}  // namespace

TForm::TForm(TComponent* owner, const TClassInfo& cls)
    : TControl(owner, cls, new TFormWidget(this)), window_(static_cast<TFormWidget*>(widget_.data())) {
  SetBounds(682, 115, 320, 240);
  WatchMouseClicks(window_);
}

TForm::~TForm() {
  if (auto handler = std::move(OnDestroy)) {
    OnDestroy = nullptr;
    RunEventEntry([&] { handler(this); });
  }
  window_->Forget();  // the window may still get events while it goes
}

void TForm::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, std::min(width, MaxSize), std::min(height, MaxSize));
}

void TForm::DoCreate() {
  if (auto handler = OnCreate) RunEventEntry([&] { handler(this); });
}

void TForm::Show() {
  window_->show();
  // Without a window manager X activates no window by itself.
  window_->activateWindow();
}

void TForm::HandleActivate() {
  if (activated_) return;  // only the first activation counts
  activated_ = true;
  RunOutsideEntries([this] {
    if (auto handler = OnActivate) RunEventEntry([&] { handler(this); });
  });
}

bool TForm::RunCloseHandler() {
  int action = caFree;
  if (auto handler = OnClose) handler(this, action);
  return action != caNone;
}

void TForm::Close() {
  if (!RunCloseHandler()) return;
  closingByCode_ = true;
  window_->close();
  closingByCode_ = false;
  EndEventLoop();
}

bool TForm::HandleClose() {
  if (Application && Application->InEvent()) {
    // Asked from inside a running entry: close as an entry of its own once
    // the loop is back, so that no error unwinds through the window system.
    RunOutsideEntries([this] { RunEventEntry([this] { Close(); }); });
    return false;
  }
  bool close = false;
  RunEventEntry([&] { close = RunCloseHandler(); });
  if (close) EndEventLoop();
  return close;
}

bool TForm::Visible() const { return window_->isVisible(); }

void TForm::SetVisible(bool visible) {
  visible_ = visible;
  if (visible)
    Show();
  else
    window_->hide();
}

std::string TForm::GetText() const { return FromQt(kCaptionKey, window_->windowTitle()); }

void TForm::SetText(const std::string& text) { window_->setWindowTitle(ToQt(kCaptionKey, text)); }

bool TForm::AlphaBlend() const { return StoredOrdinal(kAlphaBlendKey, 0) != 0; }

void TForm::SetAlphaBlend(bool blend) {
  StoreValue(kAlphaBlendKey, int64_t{blend});
  ApplyOpacity();
}

int TForm::AlphaBlendValue() const { return static_cast<int>(StoredOrdinal(kAlphaBlendValueKey, 255)); }

void TForm::SetAlphaBlendValue(int value) {
  StoreValue(kAlphaBlendValueKey, int64_t{std::clamp(value, 0, 255)});
  ApplyOpacity();
}

void TForm::ApplyOpacity() { window_->setWindowOpacity(AlphaBlend() ? AlphaBlendValue() / 255.0 : 1.0); }

int TForm::PixelsPerInch() const {
  const int dpi = window_->logicalDpiY();
  return dpi > 0 ? dpi : 96;
}

std::string TForm::WindowState() const {
  const Qt::WindowStates state = window_->windowState();
  if (state & Qt::WindowMinimized) return "wsMinimized";
  if (state & Qt::WindowFullScreen) return "wsFullScreen";
  if (state & Qt::WindowMaximized) return "wsMaximized";
  return "wsNormal";
}

bool TForm::AllowDropFiles() const { return window_->acceptDrops(); }

void TForm::SetAllowDropFiles(bool allow) { window_->setAcceptDrops(allow); }
