// Properties that act on what the window shows, checked on the screen: the
// colour of a pixel, two parts of the screen that look alike or not, a
// tooltip or a drop-down list that appears (a window of its own), the main
// window's title. Each case is a script of steps on a fresh server
// (PropertyScript.h); the screen is read with ImageMagick's import.

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PropertyScript.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

using namespace steps;

struct Rect {
  int x, y, width, height;  // in the form's client area
};

std::string Describe(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

// The screen's pixels of a part of the form, 3 bytes (RGB) each; empty when
// the screen cannot be read.
std::string Pixels(const Rect& r) { return ScreenPixels(kFormLeft + r.x, kFormTop + r.y, r.width, r.height); }

std::string Rgb(const std::string& pixel) {
  std::ostringstream out;
  for (unsigned char c : pixel) out << static_cast<int>(c) << ' ';
  return out.str();
}

// Polls the screen until `holds` is true of what it shows, for a few seconds
// (the window paints at its own pace).
template <class Holds>
::testing::AssertionResult UntilScreen(Holds holds, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + 4s;
  std::string seen;
  for (;;) {
    if (holds(seen)) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << what << seen;
    std::this_thread::sleep_for(100ms);
  }
}

// The point of the form shows this colour.
Step PixelIs(int x, int y, int red, int green, int blue) {
  const std::string want{static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue)};
  return {"pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + Rgb(want), [=](PropertyScript&) {
            return UntilScreen(
                [&](std::string& seen) {
                  const std::string got = Pixels({x, y, 1, 1});
                  seen = ", the screen shows " + Rgb(got);
                  return got == want;
                },
                "not that colour");
          }};
}

// Two parts of the form of one size look exactly alike, or (`alike` false) differ.
Step Look(Rect a, Rect b, bool alike) {
  return {Describe(a) + (alike ? " looks like " : " differs from ") + Describe(b), [=](PropertyScript&) {
            return UntilScreen(
                [&](std::string&) {
                  const std::string first = Pixels(a), second = Pixels(b);
                  return !first.empty() && (first == second) == alike;
                },
                alike ? "they differ" : "they look alike");
          }};
}

// Moves the pointer to a point of the form without clicking.
Step PointAt(int x, int y) {
  return {"pointer at " + std::to_string(x) + "," + std::to_string(y), [=](PropertyScript&) {
            return Xdotool({"mousemove", std::to_string(kFormLeft + x), std::to_string(kFormTop + y)});
          }};
}

// A left click with Ctrl held down, at a point of the form.
Step CtrlClick(int x, int y) {
  return {"ctrl+click at " + std::to_string(x) + "," + std::to_string(y), [=](PropertyScript&) {
            return Xdotool({"mousemove", std::to_string(kFormLeft + x), std::to_string(kFormTop + y), "sleep", "0.05",
                            "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
          }};
}

// The server's shown windows other than the main window (tooltips, drop-down lists).
std::vector<WindowGeometry> OtherWindows() {
  CommandResult r = RunCommand({"xdotool", "search", "--onlyvisible", "--class", "tobrel"}, 5s);
  std::vector<WindowGeometry> others;
  std::istringstream ids(r.output);
  for (std::string id; ids >> id;) {
    const std::optional<WindowGeometry> g = GetWindowGeometry(id);
    if (g && !(g->x == kFormLeft && g->y == kFormTop)) others.push_back(*g);
  }
  return others;
}

// A window of its own appears within a few seconds, wider than `minWidth`
// and `minHeight` to `maxHeight` pixels high, its top left corner within
// 60 pixels of the point (x, y) of the form.
Step WindowAppears(int x, int y, int minWidth, int minHeight, int maxHeight) {
  return {"a window appears near " + std::to_string(x) + "," + std::to_string(y) + ", " +
              std::to_string(minHeight) + " to " + std::to_string(maxHeight) + " high",
          [=](PropertyScript&) {
            return UntilScreen(
                [&](std::string& seen) {
                  seen.clear();
                  for (const WindowGeometry& g : OtherWindows()) {
                    seen += " " + std::to_string(g.width) + "x" + std::to_string(g.height) + " at " +
                            std::to_string(g.x - kFormLeft) + "," + std::to_string(g.y - kFormTop) + ";";
                    if (std::abs(g.x - kFormLeft - x) <= 60 && std::abs(g.y - kFormTop - y) <= 60 &&
                        g.width > minWidth && g.height >= minHeight && g.height <= maxHeight)
                      return true;
                  }
                  return false;
                },
                "no such window; shown besides the main window:");
          }};
}

// No window but the main window is shown, or none stays for long.
Step OnlyTheMainWindow() {
  return {"only the main window is shown", [](PropertyScript&) {
            return UntilScreen([](std::string&) { return OtherWindows().empty(); }, "another window stays");
          }};
}

// Nothing but the main window appears for a while.
Step NoWindowAppears() {
  return {"no other window appears", [](PropertyScript&) {
            const auto until = std::chrono::steady_clock::now() + 1500ms;
            while (std::chrono::steady_clock::now() < until) {
              if (!OtherWindows().empty()) return ::testing::AssertionFailure() << "a window appeared";
              std::this_thread::sleep_for(100ms);
            }
            return ::testing::AssertionSuccess();
          }};
}

// The main window's title on the X screen (its _NET_WM_NAME or WM_NAME), as
// a window manager shows it.
Step TitleIs(std::string title) {
  return {"the window's title is \"" + title + "\"", [=](PropertyScript&) {
            return UntilScreen(
                [&](std::string& seen) {
                  CommandResult ids = RunCommand({"xdotool", "search", "--onlyvisible", "--class", "tobrel"}, 5s);
                  std::istringstream in(ids.output);
                  for (std::string id; in >> id;) {
                    const std::optional<WindowGeometry> g = GetWindowGeometry(id);
                    if (!g || g->x != kFormLeft || g->y != kFormTop) continue;
                    CommandResult name = RunCommand({"xdotool", "getwindowname", id}, 5s);
                    seen = name.output;
                    return name.exitCode == 0 && name.output == title + "\n";
                  }
                  return false;
                },
                "xdotool getwindowname says: ");
          }};
}

class PropertyLook : public PropertyScript {};

TEST_P(PropertyLook, OnTheScreen) { RunScript(); }

// A list box of five one-letter items at Left=10, Top=10 shows row i with its
// middle 9 + 14 i pixels below its top.
constexpr int RowY(int row) { return 10 + 9 + 14 * row; }
// A point right of a row's text, where only its background shows.
Rect RowEnd(int left, int row) { return {left + 70, RowY(row), 1, 1}; }

std::vector<ScriptCase> Looks() {
  return {
      {"Hint shows as a tooltip while ShowHint is 1",
       {Say("create TButton {Left=10,Top=10,Hint=Hello tip,ShowHint=1}", "Button1\r\n"),
        Say("create TButton {Left=10,Top=100,Hint=Parent's}", "Button2\r\n"), PointAt(20, 20),
        WindowAppears(20, 20, 10, 8, 60), PointAt(200, 60), OnlyTheMainWindow(),
        Say("set Button1 ShowHint=0", "OK\r\n"), PointAt(22, 22), NoWindowAppears(), PointAt(22, 110),
        NoWindowAppears(), Say("set Form1 ShowHint=1", "OK\r\n"), PointAt(200, 60), PointAt(20, 110),
        WindowAppears(20, 110, 10, 8, 60)}},
      {"Color paints the background",
       {Say("create TEdit {Left=10,Top=10,Width=100,Height=30,Text=,Color=$0000FF}", "Edit1\r\n"),
        Say("create TLabel {Left=10,Top=60,AutoSize=0,Width=50,Height=20,Caption=,Transparent=0,Color=$FF0000}",
            "Label2\r\n"),
        Say("set Form1 Color=$00FF00", "OK\r\n"), PixelIs(60, 25, 255, 0, 0), PixelIs(30, 70, 0, 0, 255),
        PixelIs(300, 220, 0, 255, 0), Say("set Label2 Transparent=1", "OK\r\n"), PixelIs(30, 70, 0, 255, 0),
        Say("set Edit1 Color=$80000005", "OK\r\n"),
        Say("create TEdit {Left=150,Top=10,Width=100,Height=30,Text=}", "Edit3\r\n"),
        Look({60, 25, 1, 1}, {200, 25, 1, 1}, true)}},
      {"ShowAccelChar hides the ampersand and marks the mnemonic",
       {Say("create TLabel {Left=10,Top=10,Caption=A&&B}", "Label1\r\n"),
        Say("create TLabel {Left=10,Top=40,Caption=A&B,ShowAccelChar=0}", "Label2\r\n"),
        Say("create TLabel {Left=10,Top=70,Caption=&Open}", "Label3\r\n"),
        Say("create TLabel {Left=10,Top=100,Caption=&Open,ShowAccelChar=0}", "Label4\r\n"),
        Say("create TStaticText {Left=150,Top=10,Caption=A&&B}", "StaticText5\r\n"),
        Say("create TStaticText {Left=150,Top=40,Caption=A&B,ShowAccelChar=0}", "StaticText6\r\n"),
        Look({10, 10, 40, 16}, {10, 40, 40, 16}, true), Look({10, 70, 40, 16}, {10, 100, 40, 16}, false),
        Look({150, 10, 60, 17}, {150, 40, 60, 17}, true), Say("set Label4 ShowAccelChar=1", "OK\r\n"),
        Look({10, 70, 40, 16}, {10, 100, 40, 16}, true)}},
      {"Sorted shows the items in order",
       {Say("create TListBox {Left=10,Top=10,Width=80,Height=80,Sorted=1,Items.CommaText=\"c,a,B\"}", "ListBox1\r\n"),
        Say("create TListBox {Left=100,Top=10,Width=80,Height=80,Items.CommaText=\"a,B,c\"}", "ListBox2\r\n"),
        Look({10, 10, 80, 80}, {100, 10, 80, 80}, true),
        Say("set ListBox2 Items.CommaText=\"c,a,B\"", "OK\r\n"), Look({10, 10, 80, 80}, {100, 10, 80, 80}, false),
        Say("set ListBox2 Sorted=1", "OK\r\n"), Look({10, 10, 80, 80}, {100, 10, 80, 80}, true)}},
      {"MultiSelect and ExtendedSelect decide what a click adds to the selection",
       {Say("create TListBox {Left=10,Top=10,Width=80,Height=80,Items.CommaText=\"a,b,c,d,e\"}", "ListBox1\r\n"),
        Say("create TListBox {Left=100,Top=10,Width=80,Height=80,Items.CommaText=\"a,b,c,d,e\",MultiSelect=1,"
            "ExtendedSelect=0}",
            "ListBox2\r\n"),
        Say("create TListBox {Left=190,Top=10,Width=80,Height=80,Items.CommaText=\"a,b,c,d,e\",MultiSelect=1}",
            "ListBox3\r\n"),
        // A single selection: the second click moves it.
        Click(20, RowY(0)), Expect("click ListBox1 0"), Click(20, RowY(2)), Expect("click ListBox1 2"),
        Look(RowEnd(10, 0), RowEnd(10, 1), true), Look(RowEnd(10, 2), RowEnd(10, 1), false),
        // A plain multiple selection: every click adds.
        Click(110, RowY(0)), Expect("click ListBox2 0"), Click(110, RowY(2)), Expect("click ListBox2 2"),
        Look(RowEnd(100, 0), RowEnd(100, 2), true), Look(RowEnd(100, 0), RowEnd(100, 1), false),
        // An extended selection: a plain click selects one, Ctrl adds.
        Click(200, RowY(0)), Expect("click ListBox3 0"), Click(200, RowY(2)), Expect("click ListBox3 2"),
        Look(RowEnd(190, 0), RowEnd(190, 1), true), CtrlClick(200, RowY(0)), Expect("click ListBox3 0"),
        Look(RowEnd(190, 0), RowEnd(190, 2), true), Look(RowEnd(190, 0), RowEnd(190, 1), false)}},
      {"TopIndex scrolls the list",
       {Say("create TListBox {Left=10,Top=10,Width=80,Height=60,Items.CommaText=\"i0,i1,i2,i3,i4,i5,i6,i7,i8,i9\","
            "TopIndex=6}",
            "ListBox1\r\n"),
        Click(20, RowY(0)), Expect("click ListBox1 6"), Say("set ListBox1 TopIndex=-5", "OK\r\n"),
        Say("set ListBox1 TopIndex=2147483647", "OK\r\n"), Say("set ListBox1 TopIndex=1", "OK\r\n"),
        Click(20, RowY(0)), Expect("click ListBox1 1")}},
      {"DropDownCount is the number of rows the drop-down list shows",
       {Say("create TComboBox {Left=10,Top=10,Width=100,Items.CommaText=\"a,b,c,d,e,f,g,h,i,j,k,l,m,n\","
            "DropDownCount=3}",
            "ComboBox1\r\n"),
        Click(102, 20), WindowAppears(10, 30, 50, 20, 70), Key("Escape"), OnlyTheMainWindow(),
        Say("set ComboBox1 DropDownCount=10", "OK\r\n"), Click(102, 20), WindowAppears(10, 30, 50, 100, 220),
        Key("Escape"), OnlyTheMainWindow(), Say("set ComboBox1 DropDownCount=2147483647", "OK\r\n"),
        Click(102, 20), WindowAppears(10, 30, 50, 150, 300), Key("Escape"), OnlyTheMainWindow(),
        Say("get ComboBox1 DropDownCount", "DropDownCount=2147483647\r\n")}},
      {"LargeChange steps a click beside the thumb and PageSize sets the thumb's length",
       {Say("create TScrollBar {Left=10,Top=10,Width=200,Max=100,LargeChange=7,PageSize=50}", "ScrollBar1\r\n"),
        Say("create TScrollBar {Left=10,Top=40,Width=200,Max=100,LargeChange=7}", "ScrollBar2\r\n"),
        Look({70, 18, 1, 1}, {70, 48, 1, 1}, false), Look({190, 18, 1, 1}, {190, 48, 1, 1}, true),
        Click(180, 18), Expect("click ScrollBar1"), Eventually("get ScrollBar1 Position", "Position=7\r\n"),
        Click(180, 48), Expect("click ScrollBar2"), Eventually("get ScrollBar2 Position", "Position=7\r\n"),
        Say("set ScrollBar2 PageSize=50", "OK\r\n"), Say("set ScrollBar1 Position=7", "OK\r\n"),
        Look({10, 10, 200, 17}, {10, 40, 200, 17}, true)}},
      {"an empty Caption leaves the window's title empty",
       {TitleIs("Form1"), Say("set Form1 Caption=", "OK\r\n"), TitleIs(""), Say("set Form1 Visible=0", "OK\r\n"),
        Say("set Form1 Visible=1", "OK\r\n"), Say("set Form1 AlphaBlend=1", "OK\r\n"), TitleIs(""),
        Say("get Form1 Caption", "Caption=\r\n"), Say("set Form1 Caption=Back", "OK\r\n"), TitleIs("Back")}},
  };
}
INSTANTIATE_TEST_SUITE_P(Looks, PropertyLook, ::testing::ValuesIn(Looks()), CaseName);

}  // namespace
}  // namespace e2e
