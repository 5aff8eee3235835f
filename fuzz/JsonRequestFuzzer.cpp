// Fuzzes the JSON requests on the interpreter core (app/JsonOps.h) with the
// real controls on Qt's offscreen platform. The input is read as lines (at
// most 64), each one request as a JSON connection sends it. Besides any
// crash, sanitizer report or leak, a finding is:
//  - an exception other than the toolkit's errors escaping a request;
//  - an error reply whose code is not one of the protocol's codes, or
//    without a message;
//  - a failed create that leaves a widget more (or fewer) than before;
//  - a reply that does not write as valid UTF-8 or does not read back;
//  - a list that disagrees with the widgets listed.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/Interpreter.h"
#include "app/JsonOps.h"
#include "protocol/wire/Json.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "util/common.h"
#include "widgets/Catalogue.h"

namespace {

constexpr int kMaxRequests = 64;
constexpr int kMaxWindowSize = 2048;

const std::set<std::string> kCodes = {"InvalidJson",   "LineTooLong",   "UnknownOp",      "MissingField",
                                      "UnknownClass",  "UnknownProperty", "WrongType",    "OutOfRange",
                                      "UnknownWidget", "DuplicateName", "InvalidName",    "TooManyWidgets",
                                      "ReplyTooLarge", "Refused",       "UnknownValue",   "NotAContainer"};

[[noreturn]] void Fail(std::string_view request, const std::string& what) {
  std::fprintf(stderr, "JsonRequest: %s\n  request: \"%.*s\"\n", what.c_str(), static_cast<int>(request.size()),
               request.data());
  std::abort();
}

class SilentEndpoint : public TEndpoint {
 public:
  int Send(const TSendTarget&, const std::string& text) override { return static_cast<int>(text.size()); }
  bool Connected() const override { return false; }
};

struct Globals {
  Globals() {
    static int argc = 1;
    static char name[] = "fuzz_JsonRequest";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    qt = std::make_unique<QApplication>(argc, argv);
    application = std::make_unique<TApplication>();
    RegisterWidgetClasses();
    char pattern[] = "/tmp/tobrel-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    F_DEBUG.AssignFile(std::string(pattern) + "/fuzz_JsonRequest.log");
  }
  std::unique_ptr<QApplication> qt;
  std::unique_ptr<TApplication> application;
};

struct Session {
  Session() : form(nullptr, ClassInfoOf("TForm1")) {
    form.SetName("Form1");
    auto* server = new TLTCPComponent(&form);
    server->SetName("Server");
    controls = std::make_unique<TComponentList>(&form);
    interpreter = std::make_unique<TInterpreter>(form, *controls, endpoint);
    ops = std::make_unique<TJsonOps>(*interpreter);
    form.Widget()->setMaximumSize(kMaxWindowSize, kMaxWindowSize);
    form.Show();
  }
  ~Session() {
    ops.reset();
    interpreter.reset();
    controls.reset();
  }
  SilentEndpoint endpoint;
  TForm form;
  std::unique_ptr<TComponentList> controls;
  std::unique_ptr<TInterpreter> interpreter;
  std::unique_ptr<TJsonOps> ops;
};

void CheckWritten(std::string_view line, const wire::TJsonValue& reply) {
  const std::string written = wire::WriteJson(reply);
  if (!wire::IsValidUtf8(written)) Fail(line, "a reply that is no valid UTF-8");
  wire::TJsonValue again;
  wire::TJsonParseError error;
  if (!wire::ParseJson(written, again, error) || !(again == reply)) Fail(line, "a reply that does not read back");
}

void Run(Session& s, std::string_view line) {
  wire::TJsonValue request;
  wire::TJsonParseError parseError;
  if (!wire::ParseJson(line, request, parseError) || !request.IsObject()) return;
  const int before = s.controls->Count();
  const wire::TJsonValue* op = request.Find("op");
  const bool isCreate = op && op->IsString() && op->AsString() == "create";
  const bool isList = op && op->IsString() && op->AsString() == "list";
  try {
    const wire::TJsonValue ok = s.ops->Run(request);
    CheckWritten(line, ok);
    if (isList) {
      const wire::TJsonValue* widgets = ok.Find("widgets");
      if (!widgets || static_cast<int>(widgets->AsArray().size()) != s.controls->Count())
        Fail(line, "a list that does not list every widget");
    }
    if (isCreate && s.controls->Count() != before + 1) Fail(line, "a create that made no widget or several");
  } catch (const Exception& failure) {
    const wire::TJsonValue error = ErrorReply(failure);
    CheckWritten(line, error);
    const wire::TJsonValue* code = error.Find("code");
    const wire::TJsonValue* message = error.Find("message");
    if (!code || !code->IsString() || !kCodes.count(code->AsString())) Fail(line, "an error without a known code");
    if (!message || !message->IsString() || message->AsString().empty()) Fail(line, "an error without a message");
    if (isCreate && s.controls->Count() != before) Fail(line, "a failed create changed the widgets");
  } catch (const std::exception& failure) {
    Fail(line, std::string("an exception outside the toolkit's errors escaped: ") + failure.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Globals globals;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  F_DEBUG.Rewrite();
  {
    Session session;
    size_t pos = 0;
    for (int n = 0; n < kMaxRequests && pos <= input.size(); ++n) {
      size_t lf = input.find('\n', pos);
      if (lf == std::string_view::npos) lf = input.size();
      Run(session, input.substr(pos, lf - pos));
      pos = lf + 1;
      QCoreApplication::processEvents();
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  F_DEBUG.Close();
  return 0;
}
