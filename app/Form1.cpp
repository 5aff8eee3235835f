/*
 * Ties the window's life and its server's traffic to the modules that do the work. Loading the
 * description sets up Server and the event bindings; FormCreate then builds the interpreter and
 * the two JSON objects, and FormDestroy releases them. Received text is offered to the JSON layer
 * first, and what it does not take is trimmed and either closes the window as "quit" or goes to
 * the interpreter.
 */
#include "app/Form1.h"

#include <QCoreApplication>

#include "app/ClickNotification.h"
#include "app/FormDescription.h"
#include "protocol/TcpEndpoint.h"
#include "protocol/wire/Replies.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "util/common.h"
#include "widgets/Catalogue.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(std::unique_ptr<TEndpoint> endpoint) : TForm(nullptr, ClassInfoOf("TForm1")), endpoint_(std::move(endpoint)) {
  // Must come before DoCreate: it makes Server and binds the handlers, and FormCreate dereferences
  // Server.
  LoadFormDescription(*this);
  DoCreate();
}

TForm1::~TForm1() {
  // The handler needs this class's members, so it runs here, before they go.
  if (auto handler = std::move(OnDestroy)) {
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly; a later
    // look at OnDestroy then finds nothing to run.
    OnDestroy = nullptr;
    handler(this);
  }
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(TForm*) {
  F_DEBUG.AssignFile(Application->ExeFileName() + ".log");
  RegisterWidgetClasses();
  ControlList = std::make_unique<TComponentList>(this);
  // An endpoint given to the constructor is kept. The objects below are built on this one, so it
  // has to exist first.
  if (!endpoint_) endpoint_ = std::make_unique<TServerEndpoint>(*Server);
  interpreter_ = std::make_unique<TInterpreter>(*this, *ControlList, *endpoint_);
  jsonOps_ = std::make_unique<TJsonOps>(*interpreter_);
  jsonLines_ = std::make_unique<TJsonLines>(*Server, *endpoint_, *jsonOps_, [this] { Close(); });
}

void TForm1::FormActivate(TForm*) {
  F_DEBUG.Rewrite();
  if (Server->Listen(Server->Port, "0.0.0.0")) LogMsg("Server listening");
}

void TForm1::FormClose(TForm*, int&) {
  // The farewells go out before Disconnect, while there are still connections to carry them.
  if (endpoint_->Connected()) endpoint_->Send(TSendTarget::CurrentClient(), wire::kExit);
  if (jsonLines_) jsonLines_->NotifyExit(Name());
  Server->Disconnect(true);
  LogMsg("Server deactivated");
  // Only the widgets go here; the list object itself lasts until FormDestroy.
  ControlList->Clear();
  F_DEBUG.Close();
}

// The close button, while a JSON connection watches the window for close:
// the connections watching hear of it and the window stays open.
void TForm1::FormCloseRequest(TForm*, bool& canClose) {
  // A result of 0 leaves canClose as it came.
  if (jsonLines_ && jsonLines_->NotifyCloseRequest(*this) > 0) canClose = false;
}

void TForm1::FormDestroy(TForm*) {
  // The reverse of the order in FormCreate, so each object goes before those it was built from.
  jsonLines_.reset();
  jsonOps_.reset();
  interpreter_.reset();
  ControlList.reset();
}

void TForm1::FormClick(TControl* sender) {
  LogMsg("Clicked on " + sender->Name());
  const std::string text = ClickNotification(*sender);
  if (endpoint_->Connected()) endpoint_->Send(TSendTarget::CurrentClient(), text);
  if (jsonLines_) jsonLines_->Notify(*sender, "click");
}

void TForm1::ServerAccept(TLSocket* socket) {
  endpoint_->Send(TSendTarget::CurrentClient(), wire::kReady);
  LogMsg("Connection to client with IP " + socket->GetPeerAddress() + " is up");
}

void TForm1::ServerDisconnect(TLSocket*) { LogMsg("Connection to client is down"); }

void TForm1::ServerError(const std::string& message, TLSocket*) { LogMsg("Server: " + message); }

void TForm1::ServerRefuse(const TRefusal& refusal) { LogMsg(RefusalText(refusal)); }

void TForm1::ServerReceive(TLSocket* socket) {
  // Asked before GetMessage, so that it tells of earlier reads and not of this one.
  const bool firstRead = !socket->HasReceived();
  std::string text;
  socket->GetMessage(text);
  if (jsonLines_ && jsonLines_->Receive(*socket, text, firstRead)) return;
  // Drops trailing spaces and control bytes, so "quit\r\n" becomes "quit". The cast keeps bytes
  // from 0x80 up, as in UTF-8 text, from comparing as negative and being cut.
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  text.resize(end);
  LogMsg("Received: " + text);
  if (text == "quit") {
    endpoint_->Send(TSendTarget::CurrentClient(), wire::kExiting);
    Close();
    return;
  }
  if (interpreter_) interpreter_->Execute(text);
}
