/*
 * Copies the constants of TFormDescription into the window and a new TCP component, then points
 * the events of both at the window's own methods. The window's constructor calls it before
 * DoCreate, so the handlers are bound by then.
 */
#include "app/FormDescription.h"

#include "app/Form1.h"

void LoadFormDescription(TForm1& form) {
  form.SetName(TFormDescription::Name);
  form.SetBounds(TFormDescription::Left, TFormDescription::Top, TFormDescription::Width, TFormDescription::Height);
  form.SetText(TFormDescription::Caption);

  // The window is passed as owner, so nothing here or in the handlers deletes the component.
  form.Server = new TLTCPComponent(&form);
  TLTCPComponent& server = *form.Server;
  server.SetName(TFormDescription::ServerName);
  server.Host = TFormDescription::ServerHost;
  server.Port = TFormDescription::ServerPort;
  server.Timeout = TFormDescription::ServerTimeout;
  server.ReuseAddress = TFormDescription::ServerReuseAddress;

  // These lambdas hold a reference to the form, so they may run only while it exists.
  form.OnActivate = [&form](TForm* sender) { form.FormActivate(sender); };
  form.OnClick = [&form](TControl* sender) { form.FormClick(sender); };
  form.OnClose = [&form](TForm* sender, int& action) { form.FormClose(sender, action); };
  form.OnCloseRequest = [&form](TForm* sender, bool& canClose) { form.FormCloseRequest(sender, canClose); };
  form.OnCreate = [&form](TForm* sender) { form.FormCreate(sender); };
  form.OnDestroy = [&form](TForm* sender) { form.FormDestroy(sender); };
  server.OnAccept = [&form](TLSocket* socket) { form.ServerAccept(socket); };
  server.OnReceive = [&form](TLSocket* socket) { form.ServerReceive(socket); };
  server.OnError = [&form](const std::string& message, TLSocket* socket) { form.ServerError(message, socket); };
  server.OnDisconnect = [&form](TLSocket* socket) { form.ServerDisconnect(socket); };
  server.OnRefuse = [&form](const TRefusal& refusal) { form.ServerRefuse(refusal); };
}
