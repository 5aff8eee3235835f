#pragma once

#include <cstdio>

#include "cli/Session.h"

namespace tobrel::cli {

// What a script run prints: each reply as a line of its own, exactly as the
// server sent it without its final CR LF; a click notification as "** " and
// its text; the farewell as "** exit". Lines leave at once, so that a program
// reading the output sees each one as it comes. Bytes that formed no message
// go to the error stream.
class ScriptOutput : public MessageSink {
 public:
  ScriptOutput(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void OnGreeting(const std::string&) override {}
  void OnReply(const std::string& text) override { Line("", text); }
  void OnStrayReply(const std::string& text) override { Line("", text); }
  void OnEvent(const std::string& text) override { Line("** ", text); }
  void OnFarewell() override { Line("** ", "exit"); }
  void OnFragment(const std::string& text) override;
  void OnNoReply(Outcome, bool) override {}

 private:
  void Line(const char* mark, const std::string& text);

  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace tobrel::cli
