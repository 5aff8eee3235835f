#include "toolkit/controls/Forms.h"

#include <QBasicTimer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/PaintPacer.h"
#include "toolkit/controls/WindowTitle.h"

// The form's window: passes activation and close requests and the keys its
// controls leave to the form, and paints when its pacer says so.
//
// Every change of a shown control asks the window for a repaint, which Qt
// would run as soon as the event loop is idle, that is between any two
// instructions of a client that sends them one after the other: the next
// instruction then waits for the painting of the previous one. Instead the
// window paints when the pacer allows it (a frame after the last painting,
// and later when paintings are costly), with everything that changed
// meanwhile in one go.
class TFormWidget : public QWidget {
 public:
  explicit TFormWidget(TForm* form) : form_(form) {}
  void Forget() { form_ = nullptr; }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (form_) form_->HandleActivate();
        break;
      case QEvent::UpdateRequest:
        if (!frameTimer_.isActive()) PaintWhenDue();
        return true;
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
    frameTimer_.stop();
    PaintWhenDue();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (form_ && form_->HandleUnusedKey(*event)) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    if (!form_ || form_->closingByCode_ || form_->HandleClose(event->spontaneous()))
      event->accept();
    else
      event->ignore();
  }

 private:
  // Paints what changed (Qt's own handling of the repaint request) if the
  // pacer allows it now; otherwise asks again when it says.
  void PaintWhenDue() {
    const int64_t wait = pacer_.NanosUntilDue(FrameNanos());
    if (wait > 0) {
      frameTimer_.start(static_cast<int>((wait + 999999) / 1000000), Qt::PreciseTimer, this);
      return;
    }
    pacer_.PaintStarted();
    QEvent request(QEvent::UpdateRequest);
    QWidget::event(&request);
    pacer_.PaintEnded();
  }

  // The display's frame time; 60 Hz where the screen does not tell.
  qint64 FrameNanos() const {
    const QScreen* shown = screen();
    qreal hertz = shown ? shown->refreshRate() : 0;
    if (!(hertz >= 24 && hertz <= 240)) hertz = 60;
    return static_cast<qint64>(1e9 / hertz);
  }

  TForm* form_;
  TPaintPacer pacer_;
  QBasicTimer frameTimer_;  // runs while a repaint waits for its time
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
  KeepEmptyTitle(*window_);  // the window may have just been made, with Qt's title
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

bool TForm::RunCloseRequestHandler() {
  bool canClose = true;
  if (auto handler = OnCloseRequest) handler(this, canClose);
  return canClose;
}

bool TForm::HandleClose(bool byWindowSystem) {
  if (Application && Application->InEvent()) {
    // Asked from inside a running entry: close as an entry of its own once
    // the loop is back, so that no error unwinds through the window system.
    RunOutsideEntries([this, byWindowSystem] {
      RunEventEntry([this, byWindowSystem] {
        if (!byWindowSystem || RunCloseRequestHandler()) Close();
      });
    });
    return false;
  }
  bool close = false;
  RunEventEntry([&] { close = (!byWindowSystem || RunCloseRequestHandler()) && RunCloseHandler(); });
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

void TForm::SetText(const std::string& text) { SetWindowTitle(*window_, ToQt(kCaptionKey, text)); }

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

void TForm::SetWindowState(const std::string& state) {
  static constexpr Qt::WindowState kStates[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized,
                                                Qt::WindowFullScreen};
  window_->setWindowState(kStates[EnumOrdinal("TWindowState", state)]);
}

bool TForm::AllowDropFiles() const { return window_->acceptDrops(); }

void TForm::SetAllowDropFiles(bool allow) { window_->setAcceptDrops(allow); }
