#pragma once
// TForm: the top-level window. It raises OnCreate once constructed (by the
// program, through DoCreate), OnActivate at its first activation (asking the
// window system for activation when first shown, since without a window
// manager X gives a new window no focus), OnCloseRequest when the window
// system asks it to close (its close button), which may keep it open, OnClose
// when asked to close (the close is refused when the handler raises or sets
// caNone), OnDestroy when
// destroyed, and OnClick for a mouse click on the form outside any child
// control.
//
// Return and Escape that the focused control leaves to the window press a
// button, as in a dialog: Return the focused button, or else the visible,
// enabled Default button (the one marked last); Escape the visible, enabled
// Cancel button. The button's click event follows, as for a mouse press.
//
// A form is 320x240 (client area) at 682,115 until told otherwise; its
// bounds are those of the client area on the screen, at most MaxSize pixels
// wide and high.
#include <functional>
#include <string>

#include "toolkit/controls/Controls.h"

class QKeyEvent;
class TFormWidget;

class TForm : public TControl {
 public:
  // What OnClose may ask for; every action but caNone lets the main window close.
  enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

  // `cls` is the class entry of the derived form class (its property table).
  TForm(TComponent* owner, const TClassInfo& cls);
  ~TForm() override;

  std::function<void(TForm* sender)> OnCreate;
  std::function<void(TForm* sender)> OnActivate;
  std::function<void(TForm* sender, int& closeAction)> OnClose;
  // A close asked by the window system (its close button: a spontaneous
  // close event), before OnClose: clearing `canClose` keeps the window open
  // and OnClose does not run. The close operation and a close asked by the
  // program itself (QWidget::close, as the signal handler does) do not raise it.
  std::function<void(TForm* sender, bool& canClose)> OnCloseRequest;
  std::function<void(TForm* sender)> OnDestroy;

  // Raises OnCreate; the program calls it once the form is built.
  void DoCreate();
  // Shows the window and asks for activation.
  void Show();
  // The window's close operation, as the close button: runs OnClose within
  // the caller's event entry (its errors go to the caller and refuse the
  // close) and, unless refused, hides the window and ends the event loop.
  void Close();
  bool Activated() const { return activated_; }

  // The largest width and height of the window, whatever the screen: Qt keeps
  // an image of the whole window, here at most 256 MiB. Larger sizes are
  // clamped (and read back clamped), through Width, Height and the client size.
  static constexpr int MaxSize = 8192;
  void SetBounds(int left, int top, int width, int height) override;

  bool HoldsControls() const override { return true; }
  bool Visible() const override;
  void SetVisible(bool visible) override;  // true: Show()
  std::string GetText() const override;   // the window title
  void SetText(const std::string& text) override;

  bool AlphaBlend() const;
  void SetAlphaBlend(bool blend);
  int AlphaBlendValue() const;  // 255: opaque
  void SetAlphaBlendValue(int value);
  int PixelsPerInch() const;  // the screen's logical resolution
  // wsNormal, wsMinimized, wsMaximized or wsFullScreen: as the window system
  // shows the window (asked of it; a window manager carries it out).
  std::string WindowState() const;
  void SetWindowState(const std::string& state);
  bool AllowDropFiles() const;
  void SetAllowDropFiles(bool allow);

  TControlScrollBar HorzScrollBar, VertScrollBar;
  TIcon Icon;

 protected:
  friend class TFormWidget;
  void HandleActivate();
  // A close event; `byWindowSystem` when the window system sent it. False:
  // the close was refused.
  bool HandleClose(bool byWindowSystem);
  // A key that the focused control left to the window (FormKeys.cpp): true
  // when it pressed a button.
  bool HandleUnusedKey(const QKeyEvent& key);
  // Runs OnClose; false when it asked for caNone. Raises what the handler raises.
  bool RunCloseHandler();
  // Runs OnCloseRequest; false when it keeps the window open.
  bool RunCloseRequestHandler();
  void ApplyOpacity();
  bool FillsBackground() const override { return true; }
  bool activated_ = false;
  bool closingByCode_ = false;

 private:
  TFormWidget* window_;
};
