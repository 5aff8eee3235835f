// ControlList and the name rules on real controls owned by a main-window stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/TypInfo.h"
#include "widgets/Registry.h"

namespace {

class Owner : public TComponent {
 public:
  explicit Owner(TComponent* owner = nullptr) : TComponent(owner) {}
  const TClassInfo& ClassType() const override { return ClassInfoOf("TComponent"); }
};

// Records the order in which observed components are destroyed.
class DestructionLog : public TComponent {
 public:
  DestructionLog() : TComponent(nullptr) {}
  const TClassInfo& ClassType() const override { return ClassInfoOf("TComponent"); }
  std::vector<std::string> order;

 protected:
  // Called for a component that asked for FreeNotification when it is destroyed; its name can
  // still be read at that point.
  void Notification(TComponent* c, TOperation op) override {
    if (op == TOperation::opRemove) order.push_back(c->Name());
  }
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<Owner>();
    server_ = new Owner(owner_.get());  // stands for the TCP component the window owns
    server_->SetName("Server");
    list_ = std::make_unique<TComponentList>(owner_.get());
  }
  void TearDown() override {
    // The list was built on the owner, so it goes first, while the owner still exists.
    list_.reset();
    owner_.reset();
  }
  TControl* Make(const std::string& cls) {
    auto* c = dynamic_cast<TControl*>(ClassInfoOf(cls).Create(owner_.get()));
    EXPECT_NE(c, nullptr) << cls;
    return c;
  }
  // The canonical name selects the class, but the token goes to AddAndName as spelled, so "tedit"
  // creates a TEdit whose name begins with "edit".
  std::string Create(const std::string& token) {
    return list_->AddAndName(Make(std::string(GetClassName(token))), token);
  }
  static std::string GetClassName(const std::string& token) {
    // the tests spell tokens in any case; the class entry has the canonical name
    for (const char* n : {"TButton", "TEdit", "TLabel", "TMemo", "TListBox", "TScrollBar", "TComboBox",
                          "TCheckBox", "TGroupBox", "TStaticText", "TToggleBox", "TRadioButton"})
      if (SameTextAscii(n, token)) return n;
    // An unknown token is passed on as it is, which leaves the refusal to the class lookup in
    // Make.
    return token;
  }
  static std::string Text(TControl* c, const char* prop) { return GetPropValue(*c, prop); }

  std::unique_ptr<Owner> owner_;
  Owner* server_ = nullptr;
  std::unique_ptr<TComponentList> list_;
};

// The number is the length of the whole list after the append, not a count per class: a button, an
// edit and a button give 1, 2 and 3. The name is the token without its leading T, in the token's
// own letter case.
TEST_F(RegistryTest, NamesFromTheTokenAndTheCountAfterTheAppend) {
  EXPECT_EQ(Create("TButton"), "Button1");
  EXPECT_EQ(Create("TEdit"), "Edit2");
  EXPECT_EQ(Create("TButton"), "Button3");
  EXPECT_EQ(Create("tedit"), "edit4");
  EXPECT_EQ(list_->Count(), 4);
}

TEST_F(RegistryTest, CountGoesDownOnRemoveAndNamesNeverCollide) {
  Create("TButton");
  // The removal brings the count back to 0, so the label created next gets number 1.
  EXPECT_TRUE(list_->Remove(list_->FindWinControl("Button1")));
  EXPECT_EQ(Create("TLabel"), "Label1");
  EXPECT_EQ(Create("TButton"), "Button2");
  EXPECT_TRUE(list_->Remove(list_->FindWinControl("Label1")));
  // count is 2 again, Button2 is borne: the next free number
  EXPECT_EQ(Create("TButton"), "Button3");
}

TEST_F(RegistryTest, FindWinControlIsExact) {
  Create("tbutton");
  EXPECT_EQ(list_->FindWinControl("Button1"), nullptr);
  ASSERT_NE(list_->FindWinControl("button1"), nullptr);
  EXPECT_EQ(list_->FindWinControl("Server"), nullptr);  // owned by the window, not listed
  EXPECT_EQ(list_->FindWinControl(""), nullptr);
  // An empty name is accepted, and a search for "" then finds the widget that bears it.
  list_->FindWinControl("button1")->SetName("");
  EXPECT_NE(list_->FindWinControl(""), nullptr);  // the first widget still unnamed
}

TEST_F(RegistryTest, NameRules) {
  Create("TButton");
  Create("tedit");
  TControl* b = list_->FindWinControl("Button1");
  struct Case {
    std::string name;
    std::string error;  // empty: accepted
  };
  // The duplicate check ignores letter case and covers components outside the list: "SERVER"
  // clashes with the window's Server, and "Edit2" with the widget created as "edit2". The message
  // quotes the name as requested.
  const std::vector<Case> cases = {
      {"Server", "Duplicate name: A component named \"Server\" already exists"},
      {"SERVER", "Duplicate name: A component named \"SERVER\" already exists"},
      {"Edit2", "Duplicate name: A component named \"Edit2\" already exists"},
      {"9lives", "\"9lives\" is not a valid component name"},
      {"a b", "\"a b\" is not a valid component name"},
      {"Na\xc3\xafve", "\"Na\xc3\xafve\" is not a valid component name"},
      {"button1", ""},  // only the letter case changes
      {"Button1", ""},
      {"_x9", ""},
  };
  // The cases run in order on one control, so each starts from the name the last accepted one
  // left: Button1, button1, Button1, then _x9.
  for (const auto& c : cases) {
    const std::string before = b->Name();
    try {
      b->SetName(c.name);
      EXPECT_TRUE(c.error.empty()) << c.name;
      EXPECT_EQ(b->Name(), c.name);
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), c.error);
      EXPECT_EQ(b->Name(), before) << "a refused name changes nothing";
    }
  }
}

TEST_F(RegistryTest, TextFollowsTheNameWhileItStillEqualsIt) {
  Create("TButton");
  TControl* b = list_->FindWinControl("Button1");
  EXPECT_EQ(Text(b, "Caption"), "Button1");
  b->SetName("OK");
  EXPECT_EQ(Text(b, "Caption"), "OK");
  // A caption that differs from the name ends the link, so the later renaming to "Other" leaves
  // "Go" in place.
  SetStrProp(*b, FindPropInfo(*b, "Caption"), "Go");
  b->SetName("Other");
  EXPECT_EQ(Text(b, "Caption"), "Go");
  EXPECT_THROW(b->SetName("Server"), EComponentError);
  EXPECT_EQ(Text(b, "Caption"), "Go");
}

TEST_F(RegistryTest, ClearDestroysLastCreatedFirst) {
  DestructionLog log;
  for (const char* t : {"TButton", "TLabel", "TEdit"}) {
    Create(t);
    // Last is the widget just created; the log must be attached to each one before Clear destroys
    // them.
    list_->Last()->FreeNotification(&log);
  }
  list_->Clear();
  EXPECT_EQ(log.order, (std::vector<std::string>{"Edit3", "Label2", "Button1"}));
  EXPECT_EQ(list_->Count(), 0);
}

TEST_F(RegistryTest, AWidgetDestroyedByAnotherPathLeavesTheList) {
  Create("TButton");
  Create("TLabel");
  // The list is not told by the test; it has to drop the destroyed widget itself, or the lookup
  // below would touch freed memory.
  delete list_->FindWinControl("Button1");  // e.g. its owner destroyed it
  EXPECT_EQ(list_->Count(), 1);
  EXPECT_EQ(list_->FindWinControl("Button1"), nullptr);
  // One widget is left, so the append makes the count 2, and Edit2 does not clash with Label2.
  EXPECT_EQ(Create("TEdit"), "Edit2");
  delete list_->FindWinControl("Label2");
  delete list_->FindWinControl("Edit2");
  EXPECT_EQ(list_->Count(), 0);
}

}  // namespace
