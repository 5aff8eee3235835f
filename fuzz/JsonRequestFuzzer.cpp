// Fuzzes the JSON requests and events on the interpreter core (app/JsonOps.h,
// app/JsonLines.h) with the real controls on Qt's offscreen platform. Two
// real loopback connections, A and B, opt in; the input is read as lines (at
// most 64), each one step:
//   {...}          a request line of connection A, read as one read of it;
//   @{...}         the same for connection B;
//   >instruction   a text client's instruction, as a received chunk;
//   !click NAME    a user's left click on the middle of the widget (or Form1);
//   !dblclick NAME a double click there;
//   !type NAME txt the characters typed into the widget (CR is Return, BS Backspace);
//   !value NAME v  the user's choice on the widget: a list's or combo box's row,
//                  a check box's state, a scroll bar's position (v a number),
//                  an edit's, memo's or editable combo box's text;
//   !answer, !cancel  Return or Escape in the dialog opened last and still open.
// Dialog requests of the file kinds (open, save, directory) are left out:
// each opens a chooser that reads the file system, some 60 ms, over ten
// times what a whole input takes otherwise.
// A quit, of either protocol, closes the window: every connection gets its
// exit event and the input ends there.
//
// Besides any crash, sanitizer report or leak, a finding is:
//  - a request that gets no reply or several, a reply on another connection
//    or with another id than the request's (null when none could be read);
//  - anything else sent while a request runs and the loop runs after it:
//    a JSON request's own changes raise no event;
//  - a send to a JSON connection that is not whole lines, each a reply or an
//    event (an event inside a reply);
//  - an event to a connection that does not watch that widget for that
//    kind, as its watch and unwatch replies say: a widget destroyed since is
//    not watched, whatever its name, nor a later widget of that name; a
//    dialog's answer to another connection than the one that opened it, or twice;
//  - a user's change of a watched widget's value without a change event, or
//    with a last change event whose value is not what a get reads then;
//  - an error reply whose code is not one of the protocol's codes, without a
//    message, or carrying a standard library exception's text (an exception
//    other than the toolkit's errors escaped the request);
//  - a JSON request that opens an error box;
//  - a failed create that leaves a widget more (or fewer) than before, a
//    create that succeeds and does not make exactly one;
//  - a reply that is no valid UTF-8 or does not write back as it came;
//  - a list that disagrees with the widgets listed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzApplication.h"
#include "app/ClickNotification.h"
#include "app/Interpreter.h"
#include "app/JsonLines.h"
#include "app/JsonOps.h"
#include "app/JsonValues.h"
#include "app/JsonWatches.h"
#include "protocol/wire/Json.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/StdCtrls.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "util/common.h"
#include "widgets/Catalogue.h"

using wire::TJsonValue;

namespace {

constexpr int kMaxSteps = 64;
constexpr int kMaxWindowSize = 2048;
constexpr size_t kMaxTyped = 64;

const std::set<std::string> kCodes = {
    "InvalidJson",   "LineTooLong",   "UnknownOp",   "MissingField",   "UnknownClass", "UnknownProperty",
    "WrongType",     "OutOfRange",    "UnknownValue", "UnknownWidget", "DuplicateName", "InvalidName",
    "TooManyWidgets", "NotFocusable", "NotAContainer", "ReplyTooLarge", "Refused"};

// The step being run, for the report of a finding.
std::string_view currentStep;
// JSON_REQUEST_TRACE=1 prints each step and each line sent to A and B, for
// reading a finding's input.
const bool trace = std::getenv("JSON_REQUEST_TRACE") != nullptr;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "JsonRequest: %s\n  step: \"%.*s\"\n", what.c_str(), static_cast<int>(currentStep.size()),
               currentStep.data());
  std::abort();
}

// The texts of the standard library's own exceptions (libstdc++ and libc++):
// a request error carrying one means such an exception escaped a request.
bool IsStandardLibraryText(const std::string& message) {
  for (const char* start : {"std::", "basic_string", "vector", "bad_", "bad optional", "bad variant", "stoi", "stol",
                            "stoul", "stoll", "stod", "map::at", "unordered_map::at", "cannot create std::"}) {
    if (message.starts_with(start)) return true;
  }
  return false;
}

// The error box: counts what the event loop would have shown.
// Qt's warnings (the offscreen platform's, for each dialog) are no findings
// and would bury the fuzzer's own output; critical and fatal messages stay.
void QuietQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}


FuzzApplication* globals = nullptr;

// One JSON connection as the fuzzer sees it: the server's side, the client's
// descriptor, and what it watches according to the replies it got.
struct Connection {
  TLSocket* socket = nullptr;
  int client = -1;
  struct Watch {
    QPointer<QWidget> widget;
    std::set<std::string> kinds;
  };
  std::vector<Watch> watches;
  std::set<int64_t> dialogs;        // opened, not answered yet
  std::vector<TJsonValue> replies;  // of the current step
  std::vector<TJsonValue> events;   // of the current step

  bool Watches(const TControl& control, const std::string& kind) const {
    for (const Watch& watch : watches)
      if (watch.widget && watch.widget.data() == control.Widget() && watch.kinds.contains(kind)) return true;
    return false;
  }
};

struct Session;

// Every text the server sends: those to the current client (a text client's
// replies and clicks) are let go; those to a JSON connection are checked
// line by line as they are sent, each event against the watches of that moment.
class RecordingEndpoint : public TEndpoint {
 public:
  explicit RecordingEndpoint(Session& session) : session_(session) {}
  int Send(const TSendTarget& target, const std::string& text) override;
  bool Connected() const override { return false; }

 private:
  Session& session_;
};

struct Session {
  Session() : endpoint(*this), form(nullptr, ClassInfoOf("TForm1")) {
    form.SetName("Form1");
    server = new TLTCPComponent(&form);
    server->SetName("Server");
    form.OnClick = [this](TControl* sender) {
      LogMsg("Clicked on " + sender->Name());
      endpoint.Send(TSendTarget::CurrentClient(), ClickNotification(*sender));
      if (lines) lines->Notify(*sender, "click");
    };
    controls = std::make_unique<TComponentList>(&form);
    interpreter = std::make_unique<TInterpreter>(form, *controls, endpoint);
    ops = std::make_unique<TJsonOps>(*interpreter);
    lines = std::make_unique<TJsonLines>(*server, endpoint, *ops, [this] { quit = true; });
    form.Widget()->setMaximumSize(kMaxWindowSize, kMaxWindowSize);
    form.Show();
    Connect();
  }
  ~Session() {
    server->Disconnect();
    for (Connection& c : connections) {
      const linger reset{1, 0};  // no TIME_WAIT: a long run would use up the ports
      ::setsockopt(c.client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(c.client);
    }
    lines.reset();
    ops.reset();
    interpreter.reset();
    controls.reset();
  }

  // Two loopback connections, accepted by the server and opted in.
  void Connect() {
    server->OnAccept = [this](TLSocket* socket) { accepted.push_back(socket); };
    if (!server->Listen(0, "127.0.0.1")) Fail("cannot listen on 127.0.0.1");
    for (Connection& c : connections) {
      c.client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(server->BoundPort());
      ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
      if (::connect(c.client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail("cannot connect to the server");
    }
    QElapsedTimer timer;
    timer.start();
    while (accepted.size() < std::size(connections)) {
      if (timer.elapsed() > 10000) Fail("the server did not accept the loopback connections");
      QCoreApplication::processEvents();
    }
    connecting = true;
    for (size_t i = 0; i < std::size(connections); ++i) {
      connections[i].socket = accepted[i];
      if (!lines->Receive(*accepted[i], "tobrel protocol json\n", true)) Fail("the opt-in was not taken");
      if (connections[i].replies.size() != 1 || !connections[i].replies[0].Find("protocol"))
        Fail("an opt-in without its greeting");
      connections[i].replies.clear();
    }
    connecting = false;
  }

  Connection* ConnectionOf(const TLSocket* socket) {
    for (Connection& c : connections)
      if (c.socket == socket) return &c;
    return nullptr;
  }

  // The widgets of that name: the listed ones and the window.
  std::vector<TControl*> Named(const std::string& name) {
    std::vector<TControl*> found;
    for (TControl* widget : controls->Items())
      if (widget->Name() == name) found.push_back(widget);
    if (form.Name() == name) found.push_back(&form);
    return found;
  }

  RecordingEndpoint endpoint;
  TForm form;
  TLTCPComponent* server = nullptr;
  std::unique_ptr<TComponentList> controls;
  std::unique_ptr<TInterpreter> interpreter;
  std::unique_ptr<TJsonOps> ops;
  std::unique_ptr<TJsonLines> lines;
  std::vector<TLSocket*> accepted;
  Connection connections[2];
  bool connecting = false;  // the connections opt in: their greetings come
  bool quit = false;        // a quit has been answered: the window closes
  bool closing = false;     // the window closes: exit events are due
};

void CheckEvent(Session& s, Connection& c, const TJsonValue& event) {
  const TJsonValue* kind = event.Find("event");
  const TJsonValue* name = event.Find("name");
  if (!kind->IsString() || !name || !name->IsString()) Fail("an event without its kind and widget");
  const std::string& k = kind->AsString();
  if (k == "dialog") {
    const TJsonValue* number = event.Find("dialog");
    if (event.AsObject().size() != 4 || name->AsString() != "Form1" || !number || !number->IsInteger() ||
        !event.Find("answer"))
      Fail("a dialog event without its dialog and answer");
    if (!c.dialogs.erase(number->AsInteger())) Fail("a dialog's answer to a connection that did not open it, or twice");
    return;
  }
  if (k == "exit") {
    if (!s.closing) Fail("an exit event while the window stays open");
    if (!(event == TJsonValue().Add("event", "exit").Add("name", "Form1"))) Fail("an exit event with other fields");
    return;
  }
  const std::vector<std::string>& kinds = TJsonWatchList::Kinds();
  if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) Fail("an event of a kind none can watch: " + k);
  const size_t fields = event.AsObject().size();
  if (k == "change") {
    const TJsonValue* prop = event.Find("prop");
    if (fields != 4 || !prop || !prop->IsString() || !event.Find("value")) Fail("a change event without prop and value");
  } else if (fields != 2) {
    Fail("a " + k + " event with fields besides its kind and widget");
  }
  bool watched = false;
  for (TControl* widget : s.Named(name->AsString())) watched = watched || c.Watches(*widget, k);
  if (!watched) Fail("a " + k + " event of '" + name->AsString() + "' to a connection that does not watch it");
}

int RecordingEndpoint::Send(const TSendTarget& target, const std::string& text) {
  if (target.IsCurrentClient()) return static_cast<int>(text.size());
  Connection* c = session_.ConnectionOf(target.GivenConnection());
  if (!c) Fail("a send to a connection that is not a JSON connection");
  if (text.empty() || text.back() != '\n') Fail("a send to a JSON connection that does not end a line");
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    const std::string_view line(text.data() + pos, lf - pos);
    pos = lf + 1;
    if (!wire::IsValidUtf8(line)) Fail("a line that is no valid UTF-8");
    TJsonValue value;
    wire::TJsonParseError error;
    if (!wire::ParseJson(line, value, error) || !value.IsObject()) Fail("a line that is no JSON object");
    if (wire::WriteJson(value) != line) Fail("a line that does not write back as it came");
    if (trace) std::fprintf(stderr, "  %c< %.*s\n", c == &session_.connections[0] ? 'A' : 'B', static_cast<int>(line.size()), line.data());
    if (value.Find("event")) {
      CheckEvent(session_, *c, value);
      c->events.push_back(std::move(value));
    } else if (session_.connecting) {
      c->replies.push_back(std::move(value));  // the greeting
    } else {
      const size_t fields = value.AsObject().size();
      if (fields != 2 || !value.Find("id") || (!value.Find("ok") == !value.Find("error")))
        Fail("a line that is neither a reply nor an event");
      c->replies.push_back(std::move(value));
    }
  }
  return static_cast<int>(text.size());
}

// The widget that a user action's NAME names.
TControl* Widget(Session& s, const std::string& name) {
  if (name == s.form.Name()) return &s.form;
  return s.controls->FindWinControl(name);
}

// The widget itself when it is a T, else its first part that is one.
template <typename T>
T* PartOf(QWidget* widget) {
  if (auto* self = qobject_cast<T*>(widget)) return self;
  return widget->findChild<T*>();
}

// The watched value of the widget as its Qt parts hold it, the property its
// change events carry; empty for a widget without change events.
std::string ChangeProp(TControl& control) {
  if (dynamic_cast<TEdit*>(&control) || dynamic_cast<TComboBox*>(&control)) return "Text";
  if (dynamic_cast<TMemo*>(&control)) return "Lines";
  if (dynamic_cast<TListBox*>(&control)) return "ItemIndex";
  if (dynamic_cast<TCheckBox*>(&control)) return "State";
  if (dynamic_cast<TScrollBar*>(&control)) return "Position";
  return {};
}

QString ValueShown(TControl& control) {
  QWidget* w = control.Widget();
  if (dynamic_cast<TEdit*>(&control)) {
    if (auto* edit = PartOf<QLineEdit>(w)) return edit->text();
  } else if (dynamic_cast<TComboBox*>(&control)) {
    if (auto* combo = PartOf<QComboBox>(w)) return combo->currentText();
  } else if (dynamic_cast<TMemo*>(&control)) {
    if (auto* memo = PartOf<QPlainTextEdit>(w)) return memo->toPlainText();
  } else if (dynamic_cast<TListBox*>(&control)) {
    if (auto* list = PartOf<QListWidget>(w)) return QString::number(list->currentRow());
  } else if (dynamic_cast<TCheckBox*>(&control)) {
    if (auto* box = PartOf<QCheckBox>(w)) return QString::number(box->checkState());
  } else if (dynamic_cast<TScrollBar*>(&control)) {
    if (auto* bar = PartOf<QScrollBar>(w)) return QString::number(bar->value());
  }
  return {};
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButtons buttons) {
  const QPoint centre = widget->rect().center();
  QWidget* target = widget->childAt(centre);
  if (!target) target = widget;
  const QPointF local = target->mapFrom(widget, centre);
  QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void Type(QWidget* widget, const QString& text) {
  QWidget* target = PartOf<QLineEdit>(widget);
  if (!target) target = PartOf<QPlainTextEdit>(widget);
  if (!target) target = widget;
  for (const QChar ch : text.left(kMaxTyped)) {
    int key = Qt::Key_unknown;
    QString typed(ch);
    if (ch == u'\r') {
      key = Qt::Key_Return;
    } else if (ch == u'\b') {
      key = Qt::Key_Backspace;
      typed.clear();
    } else if (ch.unicode() < 0x80) {
      key = ch.toUpper().unicode();
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(target, &press);
    QPointer<QWidget> alive(target);
    if (!alive) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(target, &release);
  }
}

void Choose(TControl& control, const QString& value) {
  QWidget* w = control.Widget();
  bool isNumber = false;
  const int number = value.toInt(&isNumber);
  if (dynamic_cast<TListBox*>(&control)) {
    if (auto* list = PartOf<QListWidget>(w); list && isNumber) list->setCurrentRow(number);
  } else if (dynamic_cast<TComboBox*>(&control)) {
    auto* combo = PartOf<QComboBox>(w);
    if (combo && isNumber) combo->setCurrentIndex(number);
    else if (combo && combo->isEditable()) combo->setEditText(value);
  } else if (dynamic_cast<TCheckBox*>(&control)) {
    if (auto* box = PartOf<QCheckBox>(w); box && isNumber)
      box->setCheckState(static_cast<Qt::CheckState>(((number % 3) + 3) % 3));
  } else if (dynamic_cast<TScrollBar*>(&control)) {
    if (auto* bar = PartOf<QScrollBar>(w); bar && isNumber) bar->setValue(number);
  } else if (dynamic_cast<TEdit*>(&control)) {
    if (auto* edit = PartOf<QLineEdit>(w)) edit->setText(value);
  } else if (dynamic_cast<TMemo*>(&control)) {
    if (auto* memo = PartOf<QPlainTextEdit>(w)) memo->setPlainText(value);
  }
}

// Return or Escape in the dialog opened last that is still open.
void AnswerDialog(Session& s, int key) {
  QDialog* last = nullptr;
  for (QDialog* dialog : s.form.Widget()->findChildren<QDialog*>())
    if (dialog->isVisible()) last = dialog;
  if (!last) return;
  QWidget* target = last->focusWidget() ? last->focusWidget() : last;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::processEvents();
}

// A user action: "!verb NAME rest".
void UserAction(Session& s, std::string_view action) {
  if (action == "answer" || action == "cancel") {
    AnswerDialog(s, action == "answer" ? Qt::Key_Return : Qt::Key_Escape);
    return;
  }
  const size_t verbEnd = action.find(' ');
  if (verbEnd == std::string_view::npos) return;
  const std::string_view verb = action.substr(0, verbEnd);
  std::string_view rest = action.substr(verbEnd + 1);
  const size_t nameEnd = rest.find(' ');
  const std::string name(rest.substr(0, nameEnd));
  const QString argument =
      nameEnd == std::string_view::npos
          ? QString()
          : QString::fromUtf8(rest.data() + nameEnd + 1, static_cast<qsizetype>(rest.size() - nameEnd - 1));
  TControl* control = Widget(s, name);
  if (!control || !control->Widget()) return;
  QPointer<QWidget> widget(control->Widget());
  const std::string prop = ChangeProp(*control);
  const QString before = ValueShown(*control);
  if (verb == "click") {
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton);
    if (widget) SendMouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
  } else if (verb == "dblclick") {
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton);
    if (widget) SendMouse(widget, QEvent::MouseButtonRelease, Qt::NoButton);
  } else if (verb == "type") {
    Type(widget, argument);
  } else if (verb == "value") {
    Choose(*control, argument);
  } else {
    return;
  }
  QCoreApplication::processEvents();
  // The value the user changed: each connection that watches the widget for
  // changes heard it, the last event with the value a get reads now.
  if (prop.empty() || !widget || Widget(s, name) != control || ValueShown(*control) == before) return;
  for (Connection& c : s.connections) {
    if (!c.Watches(*control, "change")) continue;
    const TJsonValue* last = nullptr;
    for (const TJsonValue& event : c.events)
      if (event.Find("event")->AsString() == "change" && event.Find("name")->AsString() == control->Name()) last = &event;
    if (!last) Fail("a change of a watched " + prop + " raised no change event");
    const std::string now = wire::WriteJson(ReadJsonValue(*control, FindJsonProperty(control->ClassType(), prop)));
    if (last->Find("prop")->AsString() != prop || wire::WriteJson(*last->Find("value")) != now)
      Fail("the last change event is not the value read now: " + wire::WriteJson(*last) + ", " + prop + " = " + now);
  }
}

// The window closes: the JSON connections hear their exit event.
void Close(Session& s) {
  s.closing = true;
  for (Connection& c : s.connections) c.events.clear();
  s.lines->NotifyExit(s.form.Name());
  for (Connection& c : s.connections)
    if (c.events.size() != 1) Fail("the window closed without one exit event to each connection");
}

// A watch or unwatch that succeeded, as the connection's watches.
void Record(Session& s, Connection& c, const TJsonValue& request, bool watch) {
  const TJsonValue* name = request.Find("name");
  auto* widget = dynamic_cast<TControl*>(s.interpreter->ResolveTarget(name->AsString()));
  if (!widget) Fail("a watch replied for a widget there is not");
  Connection::Watch* entry = nullptr;
  for (Connection::Watch& w : c.watches)
    if (w.widget && w.widget.data() == widget->Widget()) entry = &w;
  if (!entry) entry = &c.watches.emplace_back(Connection::Watch{widget->Widget(), {}});
  for (const TJsonValue& kind : request.Find("events")->AsArray()) {
    if (watch) entry->kinds.insert(kind.AsString());
    else entry->kinds.erase(kind.AsString());
  }
}

void CheckError(const TJsonValue& reply) {
  const TJsonValue& error = *reply.Find("error");
  const TJsonValue* code = error.Find("code");
  const TJsonValue* message = error.Find("message");
  if (!code || !code->IsString() || !kCodes.count(code->AsString())) Fail("an error without a known code");
  if (!message || !message->IsString() || message->AsString().empty()) Fail("an error without a message");
  if (IsStandardLibraryText(message->AsString()))
    Fail("an exception other than the toolkit's errors escaped: " + message->AsString());
}

// One request line of connection `c`, as one read of it.
void Request(Session& s, Connection& c, std::string_view line) {
  TJsonValue request;
  wire::TJsonParseError parseError;
  const bool parsed = wire::ParseJson(line, request, parseError);
  const TJsonValue* idField = parsed && request.IsObject() ? request.Find("id") : nullptr;
  const TJsonValue id = idField ? *idField : TJsonValue();
  const TJsonValue* opField = parsed && request.IsObject() ? request.Find("op") : nullptr;
  const std::string op = opField && opField->IsString() ? opField->AsString() : std::string();
  if (op == "dialog" && request.Find("kind") && request.Find("kind")->IsString()) {
    const std::string& kind = request.Find("kind")->AsString();
    if (kind == "open" || kind == "save" || kind == "directory") return;
  }
  const int before = s.controls->Count();
  const int boxes = globals->presenter->shown;

  const std::string read = std::string(line) + "\n";
  Application->HandleEvent([&] { s.lines->Receive(*c.socket, read, false); });
  if (globals->presenter->shown != boxes) Fail("a JSON request opened an error box");
  if (c.replies.size() != 1) Fail(std::to_string(c.replies.size()) + " replies to one request");
  const TJsonValue reply = c.replies.front();
  if (!(*reply.Find("id") == id)) Fail("a reply with another id than the request's");
  const bool ok = reply.Find("ok") != nullptr;
  if (ok) {
    if (op == "list") {
      const TJsonValue* widgets = reply.Find("ok")->Find("widgets");
      if (!widgets || static_cast<int>(widgets->AsArray().size()) != s.controls->Count())
        Fail("a list that does not list every widget");
    }
    if (op == "create" && s.controls->Count() != before + 1) Fail("a create that made no widget or several");
    if (op == "watch" || op == "unwatch") Record(s, c, request, op == "watch");
    if (op == "dialog") {
      const TJsonValue* number = reply.Find("ok")->Find("dialog");
      if (!number || !number->IsInteger()) Fail("a dialog's reply without its number");
      c.dialogs.insert(number->AsInteger());
    }
  } else {
    CheckError(reply);
    if (op == "create" && s.controls->Count() != before) Fail("a failed create changed the widgets");
  }
  if (s.quit) return;
  QCoreApplication::processEvents();
  for (Connection& other : s.connections) {
    if (!other.events.empty()) Fail("an event raised by a JSON request: " + wire::WriteJson(other.events.front()));
    if (&other != &c && !other.replies.empty()) Fail("a reply to another connection");
  }
  if (c.replies.size() != 1) Fail("a reply more after the loop ran");
}

// One text instruction, as the receive handler hands it over.
void TextInstruction(Session& s, std::string_view chunk) {
  size_t end = chunk.size();
  while (end > 0 && static_cast<unsigned char>(chunk[end - 1]) <= 0x20) --end;
  const std::string text(chunk.substr(0, end));
  LogMsg("Received: " + text);
  if (text == "quit") {
    s.quit = true;
    return;
  }
  Application->HandleEvent([&] { s.interpreter->Execute(text); });
  QCoreApplication::processEvents();
  for (Connection& c : s.connections)
    if (!c.replies.empty()) Fail("a reply to a JSON connection for a text instruction");
}

void Step(Session& s, std::string_view line) {
  currentStep = line;
  if (trace) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  for (Connection& c : s.connections) {
    c.replies.clear();
    c.events.clear();
  }
  if (line.starts_with('>')) {
    TextInstruction(s, line.substr(1));
  } else if (line.starts_with('!')) {
    UserAction(s, line.substr(1));
  } else if (line.starts_with('@')) {
    Request(s, s.connections[1], line.substr(1));
  } else {
    Request(s, s.connections[0], line);
  }
  if (s.quit) Close(s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler(QuietQtWarnings);
  globals = new FuzzApplication("fuzz_JsonRequest");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  F_DEBUG.Rewrite();
  {
    Session session;
    size_t pos = 0;
    for (int n = 0; n < kMaxSteps && pos <= input.size() && !session.quit; ++n) {
      size_t lf = input.find('\n', pos);
      if (lf == std::string_view::npos) lf = input.size();
      Step(session, input.substr(pos, lf - pos));
      pos = lf + 1;
    }
    currentStep = {};
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  F_DEBUG.Close();
  return 0;
}
