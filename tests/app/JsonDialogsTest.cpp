// Dialogs of JSON-lines connections over real loopback connections,
// in-process: each kind opens window-modal to the main window while its
// request is answered at once, the answer given to the dialog is one event
// line to the connection that opened it and to no other, bad fields open
// nothing, and a connection that goes (or the window closing) closes its
// dialogs unanswered.
#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/JsonConnections.h"

namespace {

class JsonDialogsTest : public JsonConnections {
 protected:
  void SetUp() override {
    JsonConnections::SetUp();
    Start({});
  }
  static void Send(int fd, const std::string& line) { SendAll(fd, line + "\n"); }
  // Sends a request and returns its reply line.
  static std::string Request(int fd, const std::string& line) {
    Send(fd, line);
    return ReadLines(fd, 1);
  }
  // Nothing came to the connection but the reply to a list request sent now.
  static ::testing::AssertionResult NothingCame(int fd) {
    const std::string reply = Request(fd, R"({"id":"l","op":"list"})");
    if (reply == R"({"id":"l","ok":{"widgets":[]}})" "\n") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "came: " << reply;
  }
  // The dialogs open on the main window.
  std::vector<QDialog*> OpenDialogs() const {
    std::vector<QDialog*> open;
    for (QDialog* dialog : form_->Widget()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
      if (dialog->isVisible()) open.push_back(dialog);
    }
    return open;
  }
  // The one dialog open, shown window-modal to the main window.
  QDialog* TheOpenDialog() const {
    const std::vector<QDialog*> open = OpenDialogs();
    EXPECT_EQ(open.size(), 1u);
    if (open.size() != 1) return nullptr;
    EXPECT_EQ(open[0]->parentWidget(), form_->Widget());
    EXPECT_EQ(open[0]->windowModality(), Qt::WindowModal);
    return open[0];
  }
};

std::string Opened(int id, int number) {
  return R"({"id":)" + std::to_string(id) + R"(,"ok":{"dialog":)" + std::to_string(number) + "}}\n";
}

std::string Answer(int number, const std::string& answer) {
  return R"({"event":"dialog","name":"Form1","dialog":)" + std::to_string(number) + R"(,"answer":)" + answer + "}\n";
}

void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

template <typename T>
T* As(QDialog* dialog) {
  auto* typed = qobject_cast<T*>(dialog);
  EXPECT_NE(typed, nullptr);
  return typed;
}

// A request (its fields after the op), what the user does to the dialog it
// opens, and the answer that comes.
struct DialogCase {
  std::string fields;
  std::function<void(QDialog*)> user;
  std::string answer;
};

TEST_F(JsonDialogsTest, EachKindIsAnsweredOnceToTheConnectionThatOpenedIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path();
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile file(path + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const std::string folder = path.toStdString();
  const std::string inFolder = R"("directory":")" + folder + R"(")";
  const auto button = [](QMessageBox::StandardButton which) {
    return [which](QDialog* d) { As<QMessageBox>(d)->button(which)->click(); };
  };
  const DialogCase cases[] = {
      {R"("kind":"message","title":"Note","text":"Saved <b>all</b>")", button(QMessageBox::Ok), R"("ok")"},
      {R"("kind":"message","text":"Escape")", [](QDialog* d) { PressKey(d, Qt::Key_Escape); }, R"("ok")"},
      {R"("kind":"question","text":"Sure?")", button(QMessageBox::Yes), R"("yes")"},
      {R"("kind":"question","text":"Sure?")", button(QMessageBox::No), R"("no")"},
      {R"("kind":"question","text":"Sure?")", [](QDialog* d) { PressKey(d, Qt::Key_Escape); }, "null"},
      {R"("kind":"question","text":"Sure?")", [](QDialog* d) { d->close(); }, "null"},
      {R"("kind":"input","text":"Name?","value":"Al")",
       [](QDialog* d) {
         EXPECT_EQ(As<QInputDialog>(d)->textValue(), "Al");
         As<QInputDialog>(d)->setTextValue("Bob \"the\" {=}");
         d->accept();
       },
       R"("Bob \"the\" {=}")"},
      {R"("kind":"input","text":"Name?")", [](QDialog* d) { d->reject(); }, "null"},
      {R"("kind":"open",)" + inFolder + R"x(,"filter":"Texts (*.txt)")x",
       [&](QDialog* d) {
         EXPECT_EQ(As<QFileDialog>(d)->fileMode(), QFileDialog::ExistingFile);
         As<QFileDialog>(d)->selectFile(path + "/a.txt");
         d->accept();
       },
       R"([")" + folder + R"(/a.txt"])"},
      {R"("kind":"open","multiple":true,)" + inFolder,
       [&](QDialog* d) {
         EXPECT_EQ(As<QFileDialog>(d)->fileMode(), QFileDialog::ExistingFiles);
         As<QFileDialog>(d)->selectFile(R"("a.txt" "b.txt")");
         d->accept();
       },
       R"([")" + folder + R"(/a.txt",")" + folder + R"(/b.txt"])"},
      {R"("kind":"open",)" + inFolder, [](QDialog* d) { d->reject(); }, "null"},
      {R"("kind":"save",)" + inFolder,
       [&](QDialog* d) {
         EXPECT_EQ(As<QFileDialog>(d)->acceptMode(), QFileDialog::AcceptSave);
         As<QFileDialog>(d)->selectFile("new.txt");
         d->accept();
       },
       R"(")" + folder + R"(/new.txt")"},
      {R"("kind":"directory",)" + inFolder,
       [&](QDialog* d) {
         EXPECT_EQ(As<QFileDialog>(d)->fileMode(), QFileDialog::Directory);
         EXPECT_TRUE(As<QFileDialog>(d)->testOption(QFileDialog::ShowDirsOnly));
         d->accept();
       },
       R"(")" + folder + R"(")"},
      {R"("kind":"color","color":"#12AB34")", [](QDialog* d) { d->accept(); }, R"("#12ab34")"},
      {R"("kind":"color")",
       [](QDialog* d) {
         As<QColorDialog>(d)->setCurrentColor(QColor(255, 0, 128));
         d->accept();
       },
       R"("#ff0080")"},
      {R"("kind":"color")", [](QDialog* d) { d->reject(); }, "null"},
  };
  const int a = OptedIn(), b = OptedIn();
  int number = 0;
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.fields);
    // The reply comes while the dialog is open: the request did not wait for it.
    ASSERT_EQ(Request(a, R"({"id":1,"op":"dialog",)" + c.fields + "}"), Opened(1, ++number));
    QDialog* dialog = TheOpenDialog();
    ASSERT_NE(dialog, nullptr);
    QPointer<QDialog> guard(dialog);
    c.user(dialog);
    EXPECT_EQ(ReadLines(a, 1), Answer(number, c.answer));
    // It is deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the answered dialog goes";
    EXPECT_TRUE(NothingCame(a)) << "one answer only";
  }
  EXPECT_TRUE(NothingCame(b));
  EXPECT_TRUE(log_.Raw().find("dialog 7 answered: \"Bob \\\"the\\\" {=}\"") != std::string::npos) << log_.Raw();
}

TEST_F(JsonDialogsTest, AnInputDialogOpensWithItsFieldFocusedAndAPasswordIsNotLogged) {
  const int a = OptedIn();
  ASSERT_EQ(Request(a, R"({"id":1,"op":"dialog","kind":"input","title":"Login","text":"Password:","echo":"password"})"),
            Opened(1, 1));
  auto* input = As<QInputDialog>(TheOpenDialog());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->windowTitle(), "Login");
  auto* field = qobject_cast<QLineEdit*>(input->focusWidget());
  ASSERT_NE(field, nullptr) << "the text field has the dialog's focus";
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  input->setTextValue("s3cret");
  input->accept();
  EXPECT_EQ(ReadLines(a, 1), Answer(1, R"("s3cret")"));
  const std::string log = log_.Raw();
  EXPECT_NE(log.find("dialog: input 1"), std::string::npos);
  EXPECT_NE(log.find("dialog 1 answered\r\n"), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

TEST_F(JsonDialogsTest, BadFieldsOpenNothing) {
  const int a = OptedIn();
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"("title":"x")", R"({"code":"MissingField","message":"Missing field: kind"})"},
      {R"("kind":3)", R"({"code":"WrongType","message":"Field kind must be a string, not an integer"})"},
      {R"("kind":"mesage")", R"({"code":"UnknownValue","message":"There is no dialog kind 'mesage'; did you mean 'message'?"})"},
      {R"("kind":"alert")", R"({"code":"UnknownValue","message":"There is no dialog kind 'alert'"})"},
      {R"("kind":"message","title":1)", R"({"code":"WrongType","message":"Field title must be a string, not an integer"})"},
      {R"("kind":"question","text":["a"])", R"({"code":"WrongType","message":"Field text must be a string, not an array"})"},
      {R"("kind":"input","value":null)", R"({"code":"WrongType","message":"Field value must be a string, not null"})"},
      {R"("kind":"input","echo":"pasword")",
       R"({"code":"UnknownValue","message":"There is no echo mode 'pasword'; did you mean 'password'?"})"},
      {R"("kind":"open","multiple":"yes")", R"({"code":"WrongType","message":"Field multiple must be a boolean, not a string"})"},
      {R"("kind":"save","directory":false)", R"({"code":"WrongType","message":"Field directory must be a string, not a boolean"})"},
      {R"("kind":"open","filter":{})", R"({"code":"WrongType","message":"Field filter must be a string, not an object"})"},
      {R"("kind":"color","color":"red")",
       R"({"code":"WrongType","message":"Field color must be a colour \"#rrggbb\", not 'red'"})"},
      {R"("kind":"color","color":"#12345g")",
       R"({"code":"WrongType","message":"Field color must be a colour \"#rrggbb\", not '#12345g'"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Request(a, std::string(R"({"id":0,"op":"dialog",)") + c.fields + "}"),
              std::string(R"({"id":0,"error":)") + c.error + "}\n")
        << c.fields;
  }
  EXPECT_TRUE(form_->Widget()->findChildren<QDialog*>().empty());
  // A field the kind does not take is left alone, as other operations leave theirs.
  EXPECT_EQ(Request(a, R"({"id":1,"op":"dialog","kind":"message","color":7,"multiple":1})"), Opened(1, 1));
  EXPECT_EQ(Request(a, R"({"id":2,"op":"dialog","kind":"color","text":false,"echo":"loud"})"), Opened(2, 2));
  EXPECT_EQ(Request(a, R"({"id":3,"op":"dialg","kind":"message"})"),
            R"({"id":3,"error":{"code":"UnknownOp","message":"Unknown op: dialg; did you mean 'dialog'?"}})" "\n");
}

TEST_F(JsonDialogsTest, AtMostSoManyDialogsExistAtOnce) {
  const int a = OptedIn(), b = OptedIn();
  const int most = TJsonDialogs::kMaxDialogs;
  std::string requests, replies;
  for (int i = 1; i < most; ++i) {
    requests += R"({"id":)" + std::to_string(i) + R"(,"op":"dialog","kind":"message"})" "\n";
    replies += Opened(i, i);
  }
  SendAll(a, requests);
  ASSERT_EQ(ReadLines(a, most - 1), replies);
  ASSERT_EQ(Request(b, R"({"id":0,"op":"dialog","kind":"question"})"), Opened(0, most)) << "for all connections together";
  const std::string refused =
      R"({"id":0,"error":{"code":"Refused","message":"Too many open dialogs (at most )" + std::to_string(most) + ")\"}}\n";
  EXPECT_EQ(Request(a, R"({"id":0,"op":"dialog","kind":"open"})"), refused);
  EXPECT_EQ(Request(b, R"({"id":0,"op":"dialog","kind":"kolor"})"),
            R"({"id":0,"error":{"code":"UnknownValue","message":"There is no dialog kind 'kolor'; did you mean 'color'?"}})" "\n")
      << "an unknown kind is told first";
  // One answered and gone, one more opens.
  OpenDialogs().front()->accept();
  ASSERT_EQ(ReadLines(a, 1), Answer(1, R"("ok")"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Request(b, R"({"id":0,"op":"dialog","kind":"color"})"), Opened(0, most + 1));
  EXPECT_EQ(Request(b, R"({"id":0,"op":"dialog","kind":"color"})"), refused);
}

TEST_F(JsonDialogsTest, AConnectionThatGoesClosesItsDialogsAndNoOneElses) {
  const int a = OptedIn(), b = OptedIn();
  ASSERT_EQ(Request(a, R"({"id":1,"op":"create","class":"TButton"})"), R"({"id":1,"ok":{"name":"Button1"}})" "\n");
  ASSERT_EQ(Request(a, R"({"id":2,"op":"dialog","kind":"message"})"), Opened(2, 1));
  ASSERT_EQ(Request(b, R"({"id":3,"op":"dialog","kind":"input"})"), Opened(3, 2));
  ASSERT_EQ(Request(a, R"({"id":4,"op":"dialog","kind":"open"})"), Opened(4, 3));
  ASSERT_EQ(OpenDialogs().size(), 3u) << "several at once";
  // Destroying widgets and resetting leave the dialogs open.
  ASSERT_EQ(Request(a, R"({"id":5,"op":"reset"})"), R"({"id":5,"ok":{"destroyed":1}})" "\n");
  ASSERT_EQ(OpenDialogs().size(), 3u);
  const std::vector<QDialog*> open = OpenDialogs();
  QPointer<QDialog> ofA1(open[0]), ofB(open[1]), ofA2(open[2]);

  CloseClient(a);
  EXPECT_TRUE(WaitUntil([&] { return ofA1.isNull() && ofA2.isNull(); }));
  ASSERT_FALSE(ofB.isNull());
  const std::string log = log_.Raw();
  EXPECT_NE(log.find("dialog 1 closed unanswered"), std::string::npos);
  EXPECT_NE(log.find("dialog 3 closed unanswered"), std::string::npos);
  EXPECT_EQ(log.find("dialog 2 closed"), std::string::npos);
  // b's dialog is answered as ever.
  As<QInputDialog>(ofB.data())->setTextValue("still here");
  ofB->accept();
  EXPECT_EQ(ReadLines(b, 1), Answer(2, R"("still here")"));
}

// Qt's file dialog runs an event loop of its own for its warnings (a file
// not found, a file to be replaced), with the warning box on that loop's
// stack: a dialog closed meanwhile goes only once that loop is over.
TEST_F(JsonDialogsTest, ADialogClosedUnderItsOwnWarningGoesWhenTheWarningEnds) {
  const int a = OptedIn();
  ASSERT_EQ(Request(a, R"({"id":1,"op":"dialog","kind":"open"})"), Opened(1, 1));
  auto* files = As<QFileDialog>(TheOpenDialog());
  ASSERT_NE(files, nullptr);
  QPointer<QFileDialog> guard(files);
  files->selectFile("/no/such/file");
  bool warned = false;
  QTimer::singleShot(0, [&] {
    // The warning is open: the connection goes.
    for (QMessageBox* box : files->findChildren<QMessageBox*>()) warned = warned || box->isVisible();
    CloseClient(a);
    EXPECT_TRUE(WaitUntil([&] { return log_.Raw().find("dialog 1 closed unanswered") != std::string::npos; }));
    EXPECT_FALSE(guard.isNull()) << "deleted under its own warning";
    EXPECT_FALSE(files->isVisible());
  });
  static_cast<QDialog*>(files)->accept();  // the warning's loop, until the closing ends it
  EXPECT_TRUE(warned);
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
}

// A dialog opened while another dialog's warning runs its loop, closed later
// under a warning of its own: its warning's loop is at the level the other's
// was, and the dialog goes only once that loop is over too.
TEST_F(JsonDialogsTest, ADialogOpenedUnderAnotherWarningAndClosedUnderItsOwnGoesWhenItsWarningEnds) {
  const int a = OptedIn(), b = OptedIn();
  ASSERT_EQ(Request(a, R"({"id":1,"op":"dialog","kind":"open"})"), Opened(1, 1));
  auto* first = As<QFileDialog>(TheOpenDialog());
  ASSERT_NE(first, nullptr);
  first->selectFile("/no/such/file");
  QPointer<QFileDialog> second;
  QTimer::singleShot(0, [&] {
    // The first dialog's warning is open: the other connection opens one.
    EXPECT_EQ(Request(b, R"({"id":2,"op":"dialog","kind":"open"})"), Opened(2, 2));
    for (QDialog* dialog : OpenDialogs()) {
      if (dialog != first) second = qobject_cast<QFileDialog*>(dialog);
    }
    for (QMessageBox* box : first->findChildren<QMessageBox*>()) {
      if (box->isVisible()) box->reject();
    }
  });
  static_cast<QDialog*>(first)->accept();  // the first warning's loop
  ASSERT_FALSE(second.isNull());
  // Typed: selectFile leaves alone the name field that has the focus.
  auto* name = second->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText("/no/such/file");
  bool warned = false;
  QTimer::singleShot(0, [&] {
    for (QMessageBox* box : second->findChildren<QMessageBox*>()) warned = warned || box->isVisible();
    CloseClient(b);
    EXPECT_TRUE(WaitUntil([&] { return log_.Raw().find("dialog 2 closed unanswered") != std::string::npos; }));
    EXPECT_FALSE(second.isNull()) << "deleted under its own warning";
  });
  static_cast<QDialog*>(second.data())->accept();  // the second warning's loop, until the closing ends it
  EXPECT_TRUE(warned);
  EXPECT_TRUE(WaitUntil([&] { return second.isNull(); }));
}

TEST_F(JsonDialogsTest, TheWindowClosingClosesEveryDialogUnanswered) {
  const int a = OptedIn(), b = OptedIn();
  ASSERT_EQ(Request(a, R"({"id":1,"op":"dialog","kind":"color"})"), Opened(1, 1));
  ASSERT_EQ(Request(b, R"({"id":2,"op":"dialog","kind":"question"})"), Opened(2, 2));
  lines_->NotifyExit("Form1");
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_TRUE(form_->Widget()->findChildren<QDialog*>().empty());
  const std::string exit = R"({"event":"exit","name":"Form1"})" "\n";
  EXPECT_EQ(ReadLines(a, 1), exit);
  EXPECT_EQ(ReadLines(b, 1), exit);
  EXPECT_TRUE(NothingCame(a));
}

}  // namespace
