#pragma once
// TForm1: the main window and the hub of the server. Its handlers are the
// program's entry points; each one is short and calls into the modules.
#include <memory>

#include "app/Interpreter.h"
#include "app/JsonLines.h"
#include "app/JsonOps.h"
#include "protocol/Endpoint.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/net/TcpComponent.h"
#include "widgets/Registry.h"

class TForm1 : public TForm {
 public:
  // `endpoint` is the route of every text to the clients; by default the one
  // on the window's TCP component (Server).
  explicit TForm1(std::unique_ptr<TEndpoint> endpoint = nullptr);
  ~TForm1() override;

  TLTCPComponent* Server;  // owned by the window, named "Server"

  void FormActivate(TForm* sender);
  void FormClick(TControl* sender);
  void FormClose(TForm* sender, int& closeAction);
  void FormCloseRequest(TForm* sender, bool& canClose);
  void FormCreate(TForm* sender);
  void FormDestroy(TForm* sender);
  void ServerAccept(TLSocket* socket);
  void ServerDisconnect(TLSocket* socket);
  void ServerError(const std::string& message, TLSocket* socket);
  void ServerReceive(TLSocket* socket);
  void ServerRefuse(const TRefusal& refusal);

 private:
  std::unique_ptr<TComponentList> ControlList;
  std::unique_ptr<TEndpoint> endpoint_;
  std::unique_ptr<TInterpreter> interpreter_;
  std::unique_ptr<TJsonOps> jsonOps_;
  std::unique_ptr<TJsonLines> jsonLines_;
};

// The only instance, the application's main window.
extern TForm1* Form1;
