// The worked example of docs/adding-a-control.md, built and run: the track
// bar control declared in this program alone, driven through the
// interpreter as a client drives it, documented by widgetdoc from its
// declaration, and quoted by the document exactly as it stands here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSlider>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TrackBar.h"
#include "app/Interpreter.h"
#include "support/RequiredClasses.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/net/TcpComponent.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgetdoc/Documents.h"
#include "widgets/Catalogue.h"
#include "widgets/Registry.h"

// Registered here rather than in the server: the class and its new ancestor.
const bool kTrackBarDeclared = AddClassDeclarations([] {
  return std::vector<TClassDecl>{TTrackBar::Declaration(), AncestorControlDecl("TCustomTrackBar", "TWinControl")};
});

namespace {

class RecordingEndpoint : public TEndpoint {
 public:
  int Send(const TSendTarget& target, const std::string& text) override {
    EXPECT_TRUE(target.IsCurrentClient()) << text;
    sent += text;
    return static_cast<int>(text.size());
  }
  bool Connected() const override { return true; }
  std::string sent;
};

// A main window with the interpreter behind it, as the server has them.
class TrackBarSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Application) app_ = std::make_unique<TApplication>();
    if (RegisteredClasses().empty()) RegisterWidgetClasses();
    form_ = std::make_unique<TForm>(nullptr, ClassInfoOf("TForm1"));
    form_->SetName("Form1");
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

  // What one instruction sends, clicks run after it included.
  std::string Run(const std::string& instruction) {
    Application->HandleEvent([&] { interpreter_->Execute(instruction); });
    QCoreApplication::processEvents();
    return std::exchange(endpoint_.sent, {});
  }
  QSlider* Slider(const std::string& name) { return qobject_cast<QSlider*>(controls_->FindWinControl(name)->Widget()); }

  RecordingEndpoint endpoint_;
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm> form_;
  TLTCPComponent* server_ = nullptr;
  std::unique_ptr<TComponentList> controls_;
  std::unique_ptr<TInterpreter> interpreter_;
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
  for (const auto& [instruction, reply] : steps) EXPECT_EQ(Run(instruction), reply) << instruction;
}

TEST_F(TrackBarSession, TheUsersMovesNotifyOneEach) {
  ASSERT_EQ(Run("create TTrackBar {Left=10,Top=10}"), "TrackBar1\r\n");
  for (int press = 0; press < 2; ++press) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(Slider("TrackBar1"), &right);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(std::exchange(endpoint_.sent, {}), "click TrackBar1click TrackBar1");
  EXPECT_EQ(Run("get TrackBar1 Position"), "Position=2\r\n");
}

TEST_F(TrackBarSession, FrequencySpacesTheTickMarks) {
  ASSERT_EQ(Run("create TTrackBar {Frequency=5,Max=50}"), "TrackBar1\r\n");
  EXPECT_EQ(Slider("TrackBar1")->tickInterval(), 5);
  EXPECT_EQ(Run("get TrackBar1 Frequency,Orientation"), "Frequency=5,Orientation=\r\n");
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
