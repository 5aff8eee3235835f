// Tab completion at the prompt: what is offered at each place of a line.

#include "cli/Completion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Catalogue.h"

namespace tobrel::cli {
namespace {

using Names = std::vector<std::string>;

// The class comes from the instruction and the name from the reply. Form1 is not learned here, yet
// it is offered for set.
KnownWidgets Session() {
  KnownWidgets widgets(Catalogue::BuiltIn());
  widgets.Learn("create TButton {Caption=Go}", "Button1");
  widgets.Learn("create TListBox {Left=1}", "ListBox2");
  return widgets;
}

struct CompletionCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters and
  // digits.
  const char* label;
  std::string line;  // up to the cursor
  Names candidates;
  // Rows that leave this out expect a space after the completed word.
  std::string suffix = " ";
};

class Completes : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completes, TheWordBeforeTheCursor) {
  const CompletionCase& c = GetParam();
  const Completion completion = Complete(c.line, Session());
  EXPECT_EQ(completion.candidates, c.candidates) << c.line;
  // A suffix is compared only for a single candidate; in rows with several or none the default
  // above claims nothing.
  if (completion.candidates.size() == 1) {
    EXPECT_EQ(completion.suffix, c.suffix) << c.line;
  }
}

// Ancestor classes are a fallback: TC offers two widget classes and leaves out TCustomEdit, which
// appears once TCustomE fits nothing else. A property gets "=" after set and create, where a value
// follows, but nothing after get. Values, unknown widgets and a fourth word get no candidates.
INSTANTIATE_TEST_SUITE_P(
    Cases, Completes,
    ::testing::Values(
        CompletionCase{"Command", "cr", {"create"}},
        CompletionCase{"EveryCommand", "", {"create", "destroy", "get", "quit", "set"}},
        CompletionCase{"QuitEndsTheLine", "q", {"quit"}, ""},
        CompletionCase{"CommandsAreExact", "Cr", {}},
        CompletionCase{"ClassAnyCase", "create tbu", {"TButton"}},
        CompletionCase{"WidgetClasses", "create TC", {"TCheckBox", "TComboBox"}},
        CompletionCase{"AncestorsWhenNoWidgetClassFits", "create TCustomE", {"TCustomEdit"}},
        CompletionCase{"NotTheWindowsClass", "create TF", {}},
        CompletionCase{"WidgetNames", "set ", {"Button1", "Form1", "ListBox2"}},
        CompletionCase{"NoFormToDestroy", "destroy ", {"Button1", "ListBox2"}},
        CompletionCase{"PropertyToSet", "set Button1 Capt", {"Caption"}, "="},
        CompletionCase{"PropertyAnyCase", "set Button1 capt", {"Caption"}, "="},
        CompletionCase{"PropertyOfTheClassToCreate", "create TMemo {Left=1,Lin", {"Lines.CommaText"}, "="},
        CompletionCase{"ItemInBraces", "set ListBox2 {It", {"ItemHeight", "ItemIndex", "Items.CommaText"}},
        CompletionCase{"AfterAQuotedComma", "set Button1 {Caption=\"a, b\",Wi", {"Width"}, "="},
        CompletionCase{"PropertyToGet", "get Form1 Caption,Cli", {"ClientHeight", "ClientWidth"}},
        CompletionCase{"GetNeedsNoEquals", "get Button1 Capt", {"Caption"}, ""},
        CompletionCase{"NoEventsOrUnreachable", "set Button1 OnCl", {}},
        CompletionCase{"InAValue", "set Button1 Caption=G", {}},
        CompletionCase{"InQuotes", "set Button1 Caption=\"Le", {}},
        CompletionCase{"UnknownWidget", "set Label7 Ca", {}},
        CompletionCase{"PastTheThirdWord", "set Button1 Caption=Go Le", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Completion, WordStartIsWhereTheItemBegins) {
  // Words are replaced from this index: "set " is 4 long, "Button1 " ends at 12, the brace is at
  // 12, Caption=Go fills 13 to 22, the comma is at 23, so Le begins at 24.
  EXPECT_EQ(Complete("set Button1 {Caption=Go,Le", Session()).wordStart, 24u);
  EXPECT_EQ(Complete("get Bu", Session()).wordStart, 4u);
}

TEST(Completion, CommonBeginningIgnoresLetterCase) {
  // The names part at H and W; the shared letters are spelled as in the first name.
  EXPECT_EQ(CommonBeginning({"ClientHeight", "clientWidth"}), "Client");
  EXPECT_EQ(CommonBeginning({"Items.CommaText"}), "Items.CommaText");
  EXPECT_EQ(CommonBeginning({}), "");
}

}  // namespace
}  // namespace tobrel::cli
