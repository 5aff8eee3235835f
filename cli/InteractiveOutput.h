#pragma once

#include "cli/LineEditor.h"
#include "cli/Session.h"

namespace tobrel::cli {

// What the prompt shows, one line each, marked by where it comes from:
//   "<- " a reply (and the greeting) from the server,
//   "** " a click notification, or the server's farewell "exit",
//   "-- " a remark of the client itself (no reply, a time-out).
// Lines that arrive while the prompt waits appear above it.
class InteractiveOutput : public MessageSink {
 public:
  explicit InteractiveOutput(LineEditor& editor) : editor_(editor) {}

  void OnGreeting(const std::string& text) override { Show("<- ", text); }
  void OnReply(const std::string& text) override { Show("<- ", text); }
  void OnStrayReply(const std::string& text) override { Show("<- ", text); }
  void OnEvent(const std::string& text) override { Show("** ", text); }
  void OnFarewell() override { Show("** ", "exit"); }
  void OnFragment(const std::string& text) override { Show("-- the connection closed in a message: ", text); }
  void OnNoReply(Outcome outcome, bool greeted) override;

  void Remark(const std::string& text) { Show("-- ", text); }

 private:
  void Show(const char* mark, const std::string& text) { editor_.Print(mark + text); }

  LineEditor& editor_;
};

}  // namespace tobrel::cli
