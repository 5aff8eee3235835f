#pragma once
// A main window with the interpreter behind it, as the server has them, for
// tests that drive instructions in-process: the widget classes registered,
// the replies and clicks recorded (each to the current client), the log in
// a file of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Interpreter.h"
#include "support/LogCapture.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"
#include "widgets/Registry.h"

// Every reply goes to the current client.
class RecordingEndpoint : public TEndpoint {
 public:
  int Send(const TSendTarget& target, const std::string& text) override {
    EXPECT_TRUE(target.IsCurrentClient()) << text;
    sent += text;
    return static_cast<int>(text.size());
  }
  bool Connected() const override { return true; }
  std::string Take() { return std::exchange(sent, {}); }
  std::string sent;
};

class InterpreterSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Application) app_ = std::make_unique<TApplication>();
    if (RegisteredClasses().empty()) RegisterWidgetClasses();
    form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
    form_->SetName("Form1");
    form_->Widget()->setWindowTitle("Form1");
    server_ = new TLTCPComponent(form_.get());
    server_->SetName("Server");
    form_->OnClick = [this](TControl* sender) { endpoint_.Send(TSendTarget::CurrentClient(), "click " + sender->Name()); };
    controls_ = std::make_unique<TComponentList>(form_.get());
    interpreter_ = std::make_unique<TInterpreter>(*form_, *controls_, endpoint_);
  }
  void TearDown() override {
    interpreter_.reset();
    controls_.reset();
    form_.reset();
  }

  // Runs one instruction and returns what was sent.
  std::string Run(const std::string& instruction) {
    interpreter_->Execute(instruction);
    return endpoint_.Take();
  }
  TControl* Widget(const std::string& name) { return controls_->FindWinControl(name); }

  LogCapture log_;
  RecordingEndpoint endpoint_;
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm> form_;
  TLTCPComponent* server_ = nullptr;
  std::unique_ptr<TComponentList> controls_;
  std::unique_ptr<TInterpreter> interpreter_;
};
