// Fuzzes the whole command interpreter in-process on Qt's offscreen platform.
//
// An input is a sequence of instructions separated by LF (at most
// kMaxInstructions of them; LF is an ordinary byte inside a real instruction,
// which the tokenizer fuzzer covers). Each input runs on a fresh main window
// with its own widget list, so a finding replays from its input alone. Every
// instruction goes through the receive path's trimming and through the
// application's event entry, exactly as a received chunk would: the toolkit's
// errors (Exception and its subclasses) are the expected outcome of bad input
// and end up in the (recording) error box. Anything else is a finding: a
// crash, a sanitizer report, a leak, any other escaping exception, or a
// broken invariant:
//  - an instruction that does not split into three tokens sends nothing;
//  - at most one reply per instruction besides click notifications, and a
//    reply ends in CR LF;
//  - looking a name up in the widget list (the names of all listed widgets,
//    the empty name, the instruction's widget token) finds the first listed
//    widget of exactly that name, as a plain walk of the list does;
//  - the widget list never holds more widgets than were created.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzApplication.h"
#include "app/ClickNotification.h"
#include "app/Interpreter.h"
#include "app/SplitInstruction.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "toolkit/runtime/Exceptions.h"
#include "util/common.h"
#include "widgets/Catalogue.h"

namespace {

constexpr int kMaxInstructions = 64;
constexpr int kMaxWindowSize = 2048;

[[noreturn]] void Fail(std::string_view instruction, const std::string& what) {
  std::fprintf(stderr, "Interpreter: %s\n  instruction: \"%.*s\"\n", what.c_str(), static_cast<int>(instruction.size()),
               instruction.data());
  std::abort();
}

// Keeps every text sent, telling replies from click notifications.
class RecordingEndpoint : public TEndpoint {
 public:
  int Send(const TSendTarget&, const std::string& text) override {
    if (inClick)
      ++clicks;
    else
      replies.push_back(text);
    return static_cast<int>(text.size());
  }
  bool Connected() const override { return true; }
  std::vector<std::string> replies;
  int clicks = 0;
  bool inClick = false;
};

// The error box: counts what the event loop would have shown.

FuzzApplication* globals = nullptr;

// The main window as the program builds it, without the network: its
// component "Server" takes part in the name checks of the window's components.
struct Session {
  Session() : form(nullptr, ClassInfoOf("TForm1")) {
    form.SetName("Form1");
    auto* server = new TLTCPComponent(&form);
    server->SetName("Server");
    form.OnClick = [this](TControl* sender) {
      LogMsg("Clicked on " + sender->Name());
      endpoint.inClick = true;
      endpoint.Send(TSendTarget::CurrentClient(), ClickNotification(*sender));
      endpoint.inClick = false;
    };
    controls = std::make_unique<TComponentList>(&form);
    interpreter = std::make_unique<TInterpreter>(form, *controls, endpoint);
    // The window's picture is kept in memory at the window's size; a small
    // screen keeps a client's huge Width and Height from filling the memory
    // (the controls inside may still be as large as they like).
    form.Widget()->setMaximumSize(kMaxWindowSize, kMaxWindowSize);
    form.Show();  // the program's main window is on screen while it serves
  }
  ~Session() {
    interpreter.reset();
    controls.reset();  // destroys the listed widgets, as the window's close does
  }
  RecordingEndpoint endpoint;
  TForm form;
  std::unique_ptr<TComponentList> controls;
  std::unique_ptr<TInterpreter> interpreter;
};

// The widget that FindWinControl must give: the first listed one whose name
// equals `name` byte for byte (the empty name finds the first unnamed one).
TControl* FirstNamed(const TComponentList& controls, std::string_view name) {
  for (TControl* widget : controls.Items())
    if (widget->Name() == name) return widget;
  return nullptr;
}

// The registry's lookups against a plain walk of the list: for the name of
// every listed widget, for the empty name and for the instruction's widget token.
void CheckRegistry(Session& s, std::string_view instruction, const TStringList& tokens, int created) {
  if (s.controls->Count() > created) Fail(instruction, "more widgets listed than were created");
  std::vector<std::string> probes{""};
  for (TControl* widget : s.controls->Items()) probes.push_back(widget->Name());
  if (tokens.Count() >= 2) probes.push_back(tokens[1]);
  for (const std::string& name : probes) {
    TControl* found = s.controls->FindWinControl(name);
    if (found != FirstNamed(*s.controls, name))
      Fail(instruction, "looking up '" + name + "' finds " + (found ? "'" + found->Name() + "'" : "nothing") +
                            ", not the first listed widget of that name");
  }
}

// One instruction, as the receive handler hands it over.
void Run(Session& s, std::string_view chunk, int& created) {
  size_t end = chunk.size();
  while (end > 0 && static_cast<unsigned char>(chunk[end - 1]) <= 0x20) --end;
  const std::string text(chunk.substr(0, end));
  LogMsg("Received: " + text);

  TStringList tokens;
  SplitInstruction(text, tokens);
  if (tokens.Count() == 3 && tokens[0] == "create") ++created;

  s.endpoint.replies.clear();
  Application->HandleEvent([&] {
    try {
      s.interpreter->Execute(text);
    } catch (const Exception&) {
      throw;  // the event loop's business
    } catch (const std::exception& e) {
      Fail(text, std::string("an exception outside the toolkit's errors escaped: ") + e.what());
    }
  });

  if (tokens.Count() != 3 && (!s.endpoint.replies.empty() || s.endpoint.clicks != 0))
    Fail(text, "an instruction without three tokens was answered");
  if (s.endpoint.replies.size() > 1) Fail(text, "more than one reply to one instruction");
  for (const std::string& reply : s.endpoint.replies)
    if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0) Fail(text, "a reply without CR LF");
  s.endpoint.clicks = 0;
  CheckRegistry(s, text, tokens, created);

  // Between two received chunks the program's event loop runs: queued
  // signals, layout, painting and deferred deletions happen here.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  globals = new FuzzApplication("fuzz_Interpreter");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  F_DEBUG.Rewrite();  // each input starts a fresh log
  {
    Session session;
    int created = 0;
    size_t pos = 0;
    for (int n = 0; n < kMaxInstructions && pos <= input.size(); ++n) {
      size_t lf = input.find('\n', pos);
      if (lf == std::string_view::npos) lf = input.size();
      const std::string_view chunk = input.substr(pos, lf - pos);
      pos = lf + 1;
      // "quit" closes the window and ends the program; nothing follows it.
      std::string_view trimmed = chunk;
      while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20) trimmed.remove_suffix(1);
      if (trimmed == "quit") break;
      Run(session, chunk, created);
    }
  }
  // Deferred deletions and other posted events of this input are done with
  // before the next one starts.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  F_DEBUG.Close();
  return 0;
}
