#pragma once
// TForm: the top-level window. It raises OnCreate once constructed (by the
// program), OnActivate at its first activation (asking the window system for
// activation when first shown, since without a window manager X gives a new
// window no focus), OnClose when asked to close (the close is refused when
// the handler raises), OnDestroy when destroyed, and OnClick for a mouse
// click on the form outside any child control.
#include <functional>

#include "toolkit/Controls.h"

class TForm : public TControl {
 public:
  // `cls` is the class entry of the derived form class (its property table).
  TForm(TComponent* owner, const TClassInfo& cls);
  ~TForm() override;

  std::function<void(TForm* sender)> OnCreate;
  std::function<void(TForm* sender)> OnActivate;
  std::function<void(TForm* sender, int& closeAction)> OnClose;
  std::function<void(TForm* sender)> OnDestroy;

  // Shows the window and asks for activation.
  void Show();
  // Asks the window to close: runs OnClose and, when it does not raise, ends the event loop.
  void Close();
  bool Activated() const { return activated_; }

 protected:
  friend class TFormWidget;
  void HandleActivate();
  bool HandleClose();  // false: the close was refused
  bool activated_ = false;
};
