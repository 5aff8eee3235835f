// The worked example of docs/adding-a-control.md, built and run: the track
// bar control declared in this program alone, driven through the
// interpreter as a client drives it, documented by widgetdoc from its
// declaration, and quoted by the document exactly as it stands here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSlider>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TrackBar.h"
#include "support/InterpreterSession.h"
#include "support/RequiredClasses.h"
#include "toolkit/controls/ClassInfos.h"
#include "widgetdoc/Documents.h"
#include "widgets/Catalogue.h"

// Registered here rather than in the server: the class and its new ancestor.
const bool kTrackBarDeclared = AddClassDeclarations([] {
  return std::vector<TClassDecl>{TTrackBar::Declaration(), AncestorControlDecl("TCustomTrackBar", "TWinControl")};
});

namespace {

class TrackBarSession : public InterpreterSession {
 protected:
  // What one instruction sends, run as the server runs it: in an event entry
  // of its own, with the clicks run after it.
  std::string Say(const std::string& instruction) {
    Application->HandleEvent([&] { interpreter_->Execute(instruction); });
    QCoreApplication::processEvents();
    return endpoint_.Take();
  }
  QSlider* Slider(const std::string& name) { return qobject_cast<QSlider*>(Widget(name)->Widget()); }
};

TEST_F(TrackBarSession, WritesThatMoveTheSliderNotifyNobody) {
  const std::pair<std::string, std::string> steps[] = {
      {"create TTrackBar {Left=10,Top=10,Position=3}", "TrackBar1\r\n"},
      {"set TrackBar1 Min=5", "OK\r\n"},  // the slider moves up to 5
      {"get TrackBar1 Position", "Position=5\r\n"},
      {"set TrackBar1 Max=2", "OK\r\n"},  // and down to 2, the range's only value
      {"get TrackBar1 Min,Max,Position", "Min=2,Max=2,Position=2\r\n"},
      {"set TrackBar1 Max=20,Position=15", "OK\r\n"},
      {"get TrackBar1 Position", "Position=15\r\n"},
  };
  for (const auto& [instruction, reply] : steps) EXPECT_EQ(Say(instruction), reply) << instruction;
}

TEST_F(TrackBarSession, TheUsersMovesNotifyOneEach) {
  ASSERT_EQ(Say("create TTrackBar {Left=10,Top=10}"), "TrackBar1\r\n");
  for (int press = 0; press < 2; ++press) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(Slider("TrackBar1"), &right);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(endpoint_.Take(), "click TrackBar1click TrackBar1");
  EXPECT_EQ(Say("get TrackBar1 Position"), "Position=2\r\n");
}

TEST_F(TrackBarSession, FrequencySpacesTheTickMarks) {
  ASSERT_EQ(Say("create TTrackBar {Frequency=5,Max=50}"), "TrackBar1\r\n");
  EXPECT_EQ(Slider("TrackBar1")->tickInterval(), 5);
  EXPECT_EQ(Say("get TrackBar1 Frequency,Orientation"), "Frequency=5,Orientation=\r\n");
}

// The server's classes come first, in their order; the new one follows.
TEST(TrackBarCatalogue, ComesAfterTheServersClasses) {
  std::vector<std::string> names;
  for (const TClassInfo* cls : WidgetClasses()) names.push_back(cls->ClassName);
  std::vector<std::string> expected = required::kWidgetClasses;
  expected.push_back("TTrackBar");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ClassInfoOf("TTrackBar").Parent, &ClassInfoOf("TCustomTrackBar"));
}

// What widgetdoc writes of it comes from its declaration alone.
TEST(TrackBarCatalogue, TheDocumentsDescribeIt) {
  std::ostringstream markdown, json;
  ASSERT_EQ(widgetdoc::WriteMarkdown(markdown), 0);
  ASSERT_EQ(widgetdoc::WriteJson(json), 0);
  for (const char* text : {"| [`TTrackBar`](#ttrackbar) | track bar, a slider with tick marks | 44 | nowhere (a track "
                           "bar has no text) |\n",
                           "\n## TTrackBar\n\nTrack bar, a slider with tick marks. Derives from `TCustomTrackBar` → "
                           "`TWinControl` → `TControl` → `TLCLComponent` → `TComponent` → `TPersistent`.\n",
                           "- Click notification: `click TrackBar1` when the user moves its slider.\n",
                           "| `Frequency` | `LongInt` | integer | a number | decimal | a tick mark every so many steps |\n"})
    EXPECT_NE(markdown.str().find(text), std::string::npos) << text;
  EXPECT_NE(json.str().find("\"name\": \"TTrackBar\""), std::string::npos);
  EXPECT_NE(json.str().find("\"name\": \"TCustomTrackBar\""), std::string::npos);
  EXPECT_NE(json.str().find("\"watched\": \"Position\""), std::string::npos);

  std::ostringstream recipes, page;
  ASSERT_EQ(widgetdoc::WritePictureRecipes(recipes), 0);
  EXPECT_NE(recipes.str().find("class TTrackBar\nshows A track bar with its slider at Position=3 of 0 to 10, a tick "
                               "mark at every step\nsend create TTrackBar {Left=10,Top=10,Width=150,Height=30,"
                               "Position=3}\nend\n"),
            std::string::npos);
  const std::string kBegin = ".\\\" BEGIN CLASSES: written by tools/gen-docs from the widget catalogue\n";
  ASSERT_EQ(widgetdoc::WriteManPage("before\n" + kBegin + "stale\n.\\\" END CLASSES\nafter\n", page), 0);
  EXPECT_EQ(page.str().rfind("before\n" + kBegin + ".RB ( TScrollBar ,\n", 0), 0u) << page.str();
  EXPECT_NE(page.str().find("\n.BR TLabel ,\n.BR TTrackBar )\n.\\\" END CLASSES\nafter\n"), std::string::npos);
}

// ---- the document quotes this program

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(TOBREL_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The ```cpp blocks of a Markdown text, each with the file path written in
// backticks on the nearest line before it that names one.
std::vector<std::pair<std::string, std::string>> CppBlocks(const std::string& markdown) {
  std::vector<std::pair<std::string, std::string>> blocks;
  std::istringstream in(markdown);
  std::string line, path, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (inside) {
      if (line.find("```") != std::string::npos) {
        blocks.emplace_back(path, block);
        inside = false;
      } else {
        block += line + "\n";
      }
      continue;
    }
    if (line.find("```cpp") != std::string::npos) {
      inside = true;
      block.clear();
      continue;
    }
    for (size_t at = line.find("`tests/docs/control/"); at != std::string::npos;
         at = line.find("`tests/docs/control/", at + 1))
      path = line.substr(at + 1, line.find('`', at + 1) - at - 1);
  }
  return blocks;
}

TEST(TrackBarDocument, QuotesTheExampleAsItStands) {
  const std::string doc = ReadSource("docs/adding-a-control.md");
  ASSERT_FALSE(doc.empty());
  const auto blocks = CppBlocks(doc);
  std::vector<std::string> whole;
  for (const auto& [path, block] : blocks) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(path.empty()) << "a block of code the document does not say the file of:\n" << block;
    const std::string source = ReadSource(path);
    EXPECT_NE(source.find(block), std::string::npos) << "not in " << path << " as quoted:\n" << block;
    if (source == block) whole.push_back(path);
  }
  EXPECT_EQ(whole, (std::vector<std::string>{"tests/docs/control/TrackBar.h", "tests/docs/control/TrackBarControls.cpp"}))
      << "the control's two files are quoted whole";
}

}  // namespace
