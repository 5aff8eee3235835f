#pragma once
// TForm1: the main window and the hub of the server. Its handlers are the
// program's entry points; each one is short and calls into the modules.
#include <memory>

#include "app/Interpreter.h"
#include "protocol/TcpEndpoint.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/net/TcpComponent.h"
#include "widgets/Registry.h"

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  TLTCPComponent* Server;  // owned by the window, named "Server"

  void FormActivate(TForm* sender);
  void FormClick(TControl* sender);
  void FormClose(TForm* sender, int& closeAction);
  void FormCreate(TForm* sender);
  void FormDestroy(TForm* sender);
  void ServerAccept(TLSocket* socket);
  void ServerDisconnect(TLSocket* socket);
  void ServerError(const std::string& message, TLSocket* socket);
  void ServerReceive(TLSocket* socket);

  TComponentList& Controls() { return *ControlList; }

 private:
  std::unique_ptr<TComponentList> ControlList;
  std::unique_ptr<TServerEndpoint> endpoint_;
  std::unique_ptr<TInterpreter> interpreter_;
};

// The only instance, the application's main window.
extern TForm1* Form1;
