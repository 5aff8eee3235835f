// JSON lines over real loopback connections, in-process, with small bounds:
// the bound on unfinished lines of all connections together drops the
// connection whose line is longest, and the replies to one read go out in
// one send (several when they pass the batch size).
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/JsonConnections.h"

namespace {

// The widget itself when it is a T, else its first part that is one.
template <typename T>
T* PartOf(QWidget* widget) {
  if (auto* self = qobject_cast<T*>(widget)) return self;
  return widget->findChild<T*>();
}

// The reply to a line that holds a string, not a request.
const std::string kNoRequest =
    R"({"id":null,"error":{"code":"InvalidJson","message":"A request is a JSON object"}})" "\n";

class JsonLinesTest : public JsonConnections {
 protected:
  static bool SeesEnd(int fd) {
    return WaitUntil([&] {
      char byte;
      return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    });
  }
};

TEST_F(JsonLinesTest, PastTheBoundOnHeldInputTheConnectionWithTheLongestLineGoes) {
  Start({.MaxLine = 1000, .MaxHeldInput = 2500, .MaxBatch = 1 << 20});
  const int a = OptedIn(), b = OptedIn(), c = OptedIn();
  SendAll(a, "\"" + std::string(799, 'a'));
  SendAll(b, "\"" + std::string(899, 'b'));
  // Each client ends its first line and starts another: the reply shows the
  // server took the bytes. 1,700 bytes held: under the bound, nobody goes.
  SendAll(a, "\"\n\"" + std::string(799, 'a'));
  ASSERT_EQ(ReadLines(a, 1), kNoRequest);
  SendAll(b, "\"\n\"" + std::string(899, 'b'));
  ASSERT_EQ(ReadLines(b, 1), kNoRequest);
  EXPECT_EQ(disconnected_, 0);
  SendAll(c, "\"" + std::string(849, 'c'));  // 2,550 bytes held: over the bound
  EXPECT_TRUE(SeesEnd(b));
  ASSERT_TRUE(WaitUntil([&] { return disconnected_ == 1; }));
  EXPECT_NE(log_.Raw().find("Connection to client with IP 127.0.0.1 dropped: unfinished JSON lines of all "
                            "connections passed 2500 bytes, and its line was the longest"),
            std::string::npos);
  // The others go on: their lines end and are answered.
  SendAll(a, "\"\n");
  SendAll(c, "\"\n");
  EXPECT_EQ(ReadLines(a, 1), kNoRequest);
  EXPECT_EQ(ReadLines(c, 1), kNoRequest);
}

TEST_F(JsonLinesTest, TheRepliesToOneReadGoOutInOneSendUpToTheBatchSize) {
  Start({.MaxLine = 1000, .MaxHeldInput = 1 << 20, .MaxBatch = 100});
  const int a = OptedIn();
  std::string requests;
  for (int i = 0; i < 3; ++i) requests += R"({"id":)" + std::to_string(i) + R"(,"op":"list"})" "\n";
  const int before = route_->sends;
  SendAll(a, requests);
  const std::string reply = R"(,"ok":{"widgets":[]}})" "\n";
  EXPECT_EQ(ReadLines(a, 3), R"({"id":0)" + reply + R"({"id":1)" + reply + R"({"id":2)" + reply);
  EXPECT_EQ(route_->sends - before, 1) << "three replies of 29 bytes in one send";
  // Forty replies pass the batch size of 100 bytes: a send each time it is reached.
  requests.clear();
  for (int i = 0; i < 40; ++i) requests += R"({"id":0,"op":"list"})" "\n";
  const int beforeMany = route_->sends;
  SendAll(a, requests);
  EXPECT_EQ(ReadLines(a, 40).size(), 40 * (7 + reply.size()));
  EXPECT_EQ(route_->sends - beforeMany, 10) << "four replies of 29 bytes reach 100";
}

// A reply's line, for the request ids the watch test sends.
std::string Ok(int id, const std::string& body = "{}") {
  return R"({"id":)" + std::to_string(id) + R"(,"ok":)" + body + "}\n";
}

TEST_F(JsonLinesTest, ClickEventsGoToTheConnectionsThatWatchTheWidget) {
  Start({});
  form_->OnClick = [this](TControl* sender) {
    endpoint_.Send(TSendTarget::CurrentClient(), "click " + sender->Name());
    lines_->Notify(*sender, "click");
  };
  const int a = OptedIn(), b = OptedIn();
  ASSERT_EQ(Run("create TButton Left=1"), "Button1\r\n");
  const std::string click = R"({"event":"click","name":"Button1"})" "\n";
  SendAll(a, R"({"id":1,"op":"watch","name":"Button1","events":["click"]})" "\n");
  ASSERT_EQ(ReadLines(a, 1), Ok(1));
  Widget("Button1")->Click();
  EXPECT_EQ(ReadLines(a, 1), click);
  SendAll(b, R"({"id":2,"op":"watch","name":"Button1","events":["click","click"]})" "\n");
  ASSERT_EQ(ReadLines(b, 1), Ok(2));
  Widget("Button1")->Click();
  EXPECT_EQ(ReadLines(a, 1), click);
  EXPECT_EQ(ReadLines(b, 1), click) << "one event however often the kind was asked for";
  SendAll(a, R"({"id":3,"op":"unwatch","name":"Button1","events":["click"]})" "\n");
  ASSERT_EQ(ReadLines(a, 1), Ok(3));
  Widget("Button1")->Click();
  EXPECT_EQ(ReadLines(b, 1), click);
  // The window is watched by its name.
  SendAll(a, R"({"id":4,"op":"watch","name":"Form1","events":["click"]})" "\n");
  ASSERT_EQ(ReadLines(a, 1), Ok(4));
  form_->Click();
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"click","name":"Form1"})" "\n");
  EXPECT_EQ(endpoint_.Take(), "click Button1click Button1click Button1click Form1") << "the text client's clicks as ever";

  // A check box changed by a JSON request: the text client hears its click
  // as it always has, the JSON connections hear nothing.
  SendAll(a, R"({"id":5,"op":"create","class":"TCheckBox","props":{"Name":"Box"}})" "\n"
             R"({"id":6,"op":"watch","name":"Box","events":["click"]})" "\n"
             R"({"id":7,"op":"set","name":"Box","props":{"Checked":true}})" "\n"
             R"({"id":8,"op":"list"})" "\n");
  EXPECT_EQ(ReadLines(a, 4), Ok(5, R"({"name":"Box"})") + Ok(6) + Ok(7) +
                                 Ok(8, R"({"widgets":[{"name":"Button1","class":"TButton"},{"name":"Box","class":"TCheckBox"}]})"));
  EXPECT_EQ(endpoint_.Take(), "click Box");
  // The same change made by the text client is heard.
  EXPECT_EQ(Run("set Box Checked=0"), "OK\r\nclick Box");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"click","name":"Box"})" "\n");

  // A destroyed widget's watches go with it: a new widget of its name is not watched.
  SendAll(b, R"({"id":9,"op":"destroy","name":"Button1"})" "\n"
             R"({"id":10,"op":"create","class":"TButton","props":{"Name":"Button1"}})" "\n");
  ASSERT_EQ(ReadLines(b, 2), Ok(9) + Ok(10, R"({"name":"Button1"})"));
  Widget("Button1")->Click();
  // Nothing came before the replies: b heard no click of the new button, a none at all.
  SendAll(b, R"({"id":11,"op":"list"})" "\n");
  SendAll(a, R"({"id":11,"op":"list"})" "\n");
  const std::string widgets = R"({"widgets":[{"name":"Box","class":"TCheckBox"},{"name":"Button1","class":"TButton"}]})";
  EXPECT_EQ(ReadLines(b, 1), Ok(11, widgets));
  EXPECT_EQ(ReadLines(a, 1), Ok(11, widgets));
}

TEST_F(JsonLinesTest, WatchRequestsAreChecked) {
  Start({});
  const int a = OptedIn();
  ASSERT_EQ(Run("create TButton Left=1"), "Button1\r\n");
  const struct {
    const char* request;
    const char* error;
  } cases[] = {
      {R"({"id":0,"op":"watch","name":"Button1","events":["clik"]})",
       R"({"code":"UnknownValue","message":"There is no event 'clik'; did you mean 'click'?"})"},
      {R"({"id":0,"op":"unwatch","name":"Button1","events":["clcik"]})",
       R"({"code":"UnknownValue","message":"There is no event 'clcik'; did you mean 'click'?"})"},
      {R"({"id":0,"op":"watch","name":"Form1","events":["exit"]})",
       R"({"code":"UnknownValue","message":"The event 'exit' is not watched: it comes to every JSON connection"})"},
      {R"({"id":0,"op":"unwatch","name":"Button1","events":["dialog"]})",
       R"({"code":"UnknownValue","message":"The event 'dialog' is not watched: it comes to the connection that opened the dialog"})"},
      {R"({"id":0,"op":"watch","name":"Button1","events":"click"})",
       R"({"code":"WrongType","message":"Field events must be an array of strings, not a string"})"},
      {R"({"id":0,"op":"watch","name":"Button1","events":[1]})",
       R"({"code":"WrongType","message":"Field events must be an array of strings, not an integer"})"},
      {R"({"id":0,"op":"watch","name":"Button1"})", R"({"code":"MissingField","message":"Missing field: events"})"},
      {R"({"id":0,"op":"watch","name":"Button1","events":["click","close"]})",
       R"({"code":"UnknownValue","message":"Only the window has the event 'close'"})"},
      {R"({"id":0,"op":"watch","name":"Nobody","events":["click"]})",
       R"({"code":"UnknownWidget","message":"No widget named 'Nobody'"})"},
      {R"({"id":0,"op":"wacth","name":"Button1","events":["click"]})",
       R"({"code":"UnknownOp","message":"Unknown op: wacth; did you mean 'watch'?"})"},
  };
  for (const auto& c : cases) {
    SendAll(a, std::string(c.request) + "\n");
    EXPECT_EQ(ReadLines(a, 1), std::string(R"({"id":0,"error":)") + c.error + "}\n") << c.request;
  }
  // None of them watches: a click is not heard.
  Widget("Button1")->Click();
  SendAll(a, R"({"id":1,"op":"list"})" "\n");
  EXPECT_EQ(ReadLines(a, 1), Ok(1, R"({"widgets":[{"name":"Button1","class":"TButton"}]})"));
}

// What the user does to a widget, straight on its Qt parts, and the change
// event it raises.
struct ChangeCase {
  const char* create;  // the props of a JSON create, its class first
  std::function<void(QWidget*)> user;
  const char* event;
};

// A left click on a list's row, as the mouse makes it.
void PressRow(QWidget* widget, int row) {
  auto* list = PartOf<QListWidget>(widget);
  const QPointF at = list->visualItemRect(list->item(row)).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &event);
  }
}

TEST_F(JsonLinesTest, ChangesByTheUserAndByTextClientsAreEventsWithTheirValue) {
  Start({});
  const int a = OptedIn();
  const ChangeCase cases[] = {
      {R"("TEdit","props":{"Name":"W","Text":""})", [](QWidget* w) { PartOf<QLineEdit>(w)->setText("ty\"ped"); },
       R"({"event":"change","name":"W","prop":"Text","value":"ty\"ped"})"},
      {R"("TMemo","props":{"Name":"W","Lines":[]})", [](QWidget* w) { PartOf<QPlainTextEdit>(w)->setPlainText("a\nb"); },
       R"({"event":"change","name":"W","prop":"Lines","value":["a","b"]})"},
      {R"("TListBox","props":{"Name":"W","Items":["one","two"]})", [](QWidget* w) { PartOf<QListWidget>(w)->setCurrentRow(1); },
       R"({"event":"change","name":"W","prop":"ItemIndex","value":1})"},
      // A press moves the current row before the selection, which ItemIndex reads.
      {R"("TListBox","props":{"Name":"W","Items":["one","two"]})", [](QWidget* w) { PressRow(w, 1); },
       R"({"event":"change","name":"W","prop":"ItemIndex","value":1})"},
      {R"("TComboBox","props":{"Name":"W","Items":["one","two"],"Style":"csDropDownList"})",
       [](QWidget* w) { PartOf<QComboBox>(w)->setCurrentIndex(1); },
       R"({"event":"change","name":"W","prop":"Text","value":"two"})"},
      {R"("TCheckBox","props":{"Name":"W"})", [](QWidget* w) { PartOf<QCheckBox>(w)->setChecked(true); },
       R"({"event":"change","name":"W","prop":"State","value":"cbChecked"})"},
      {R"("TScrollBar","props":{"Name":"W"})", [](QWidget* w) { PartOf<QScrollBar>(w)->setValue(30); },
       R"({"event":"change","name":"W","prop":"Position","value":30})"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.create);
    SendAll(a, std::string(R"({"id":1,"op":"create","class":)") + c.create + "}\n" +
                   R"({"id":2,"op":"watch","name":"W","events":["change"]})" "\n");
    ASSERT_EQ(ReadLines(a, 2), Ok(1, R"({"name":"W"})") + Ok(2));
    c.user(Widget("W")->Widget());
    EXPECT_EQ(ReadLines(a, 1), std::string(c.event) + "\n");
    SendAll(a, R"({"id":3,"op":"destroy","name":"W"})" "\n");
    ASSERT_EQ(ReadLines(a, 1), Ok(3));
  }
  endpoint_.Take();

  // An edit: a JSON request's change raises nothing, a text client's one event.
  SendAll(a, R"({"id":1,"op":"create","class":"TEdit","props":{"Name":"E","Text":""}})" "\n"
             R"({"id":2,"op":"watch","name":"E","events":["change","return","dblclick"]})" "\n"
             R"({"id":3,"op":"set","name":"E","props":{"Text":"by json"}})" "\n");
  ASSERT_EQ(ReadLines(a, 3), Ok(1, R"({"name":"E"})") + Ok(2) + Ok(3));
  EXPECT_EQ(Run("set E Text=typed"), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"E","prop":"Text","value":"typed"})" "\n");
  // Return in it, and a double click on it.
  emit PartOf<QLineEdit>(Widget("E")->Widget())->returnPressed();
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"return","name":"E"})" "\n");
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QCoreApplication::sendEvent(PartOf<QLineEdit>(Widget("E")->Widget()), &doubleClick);
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"dblclick","name":"E"})" "\n");
  // The window watched for double clicks: those on the edit stay the edit's.
  SendAll(a, R"({"id":4,"op":"watch","name":"Form1","events":["dblclick"]})" "\n");
  ASSERT_EQ(ReadLines(a, 1), Ok(4));
  QCoreApplication::sendEvent(PartOf<QLineEdit>(Widget("E")->Widget()), &doubleClick);
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"dblclick","name":"E"})" "\n");
  QMouseEvent offTheEdit(QEvent::MouseButtonDblClick, QPointF(300, 200), QPointF(300, 200), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form_->Widget(), &offTheEdit);
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"dblclick","name":"Form1"})" "\n");
  SendAll(a, R"({"id":5,"op":"list"})" "\n");
  EXPECT_EQ(ReadLines(a, 1), Ok(5, R"({"widgets":[{"name":"E","class":"TEdit"}]})")) << "nothing more came";
}

// A text client's write of a combo box's items or text is one change event
// with the text it ends with, or none when the text stays: Qt's combo box
// passes through other texts on the way (none while its list is refilled,
// the first item added).
TEST_F(JsonLinesTest, ATextClientsWriteOfAComboBoxIsOneChangeOrNone) {
  Start({});
  const int a = OptedIn();
  SendAll(a, R"({"id":1,"op":"create","class":"TComboBox","props":{"Name":"C","Text":"free"}})" "\n"
             R"({"id":2,"op":"watch","name":"C","events":["change"]})" "\n");
  ASSERT_EQ(ReadLines(a, 2), Ok(1, R"({"name":"C"})") + Ok(2));
  const auto next = [&](int id) {
    SendAll(a, R"({"id":)" + std::to_string(id) + R"(,"op":"get","name":"C","props":["Text"]})" "\n");
    return ReadLines(a, 1);
  };
  EXPECT_EQ(Run("set C Items.CommaText=\"p,q\""), "OK\r\n");
  EXPECT_EQ(next(3), Ok(3, R"({"Text":"free"})")) << "the text stayed: no event came before the reply";
  EXPECT_EQ(Run("set C Text=zz"), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"C","prop":"Text","value":"zz"})" "\n");
  EXPECT_EQ(next(4), Ok(4, R"({"Text":"zz"})"));
  EXPECT_EQ(Run("set C ItemIndex=1"), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"C","prop":"Text","value":"q"})" "\n");
  EXPECT_EQ(Run("set C Text=zz"), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"C","prop":"Text","value":"zz"})" "\n");
  EXPECT_EQ(Run("set C Sorted=1,Text=p"), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"C","prop":"Text","value":"p"})" "\n");
  EXPECT_EQ(Run("set C Text="), "OK\r\n");
  EXPECT_EQ(ReadLines(a, 1), R"({"event":"change","name":"C","prop":"Text","value":""})" "\n");
  EXPECT_EQ(next(5), Ok(5, R"({"Text":""})")) << "nothing more came";
  endpoint_.Take();
}

// Any JSON value is an id and comes back as it was sent, numbers digit for
// digit (one that a double holds only approximately too).
TEST_F(JsonLinesTest, TheIdComesBackAsItWasSent) {
  Start({});
  const int a = OptedIn();
  const std::string ids[] = {R"(12345678901234567890)", R"(1.50)", R"(1E2)", R"([-0.0,{"k":null}])", R"("x")"};
  std::string requests, replies;
  for (const std::string& id : ids) {
    requests += R"({"id":)" + id + R"(,"op":"list"})" "\n";
    replies += R"({"id":)" + id + R"(,"ok":{"widgets":[]}})" "\n";
  }
  SendAll(a, requests);
  EXPECT_EQ(ReadLines(a, std::size(ids)), replies);
}

// The opt-in is the line alone: LF, CR LF or nothing after the three words.
TEST(JsonOptInTest, TheFirstReadBeginsWithTheLine) {
  const struct {
    std::string read;
    size_t length;
  } cases[] = {
      {"tobrel protocol json", 20},
      {"tobrel protocol json\n", 21},
      {"tobrel protocol json\r\n{\"op\":\"list\"}\n", 22},
      {"tobrel protocol json\n\n", 21},
      {"tobrel protocol json ", 0},
      {"tobrel protocol json\r", 0},
      {"tobrel protocol jsonx\n", 0},
      {"tobrel protocol JSON\n", 0},
      {" tobrel protocol json\n", 0},
      {"tobrel protocol", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TJsonLines::OptInLength(c.read), c.length) << c.read;
}

}  // namespace
