#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;

// Helpers that act on the X display of the environment the way a user would,
// through xdotool and ImageMagick. Window ids are xdotool's decimal ids.

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The first mapped window whose name matches the regular expression, polled
// until the timeout: "^Form1$" is the server's main window, "^tobrel$" its
// error box (Qt also keeps an unmapped 1x1 window named tobrel, which is
// skipped).
std::optional<std::string> FindWindow(const std::string& namePattern, std::chrono::milliseconds timeout = 5s);

// True once no mapped window's name matches, polled until the timeout.
bool NoWindowWithin(const std::string& namePattern, std::chrono::milliseconds timeout = 5s);

std::optional<WindowGeometry> GetWindowGeometry(const std::string& windowId);

// Moves the pointer to absolute screen coordinates and clicks the left button,
// in one xdotool call, so nothing else can move the pointer in between.
::testing::AssertionResult ClickAt(int x, int y);

// Gives the window the input focus, then presses the key (an X key name such
// as "Return" or "Escape").
::testing::AssertionResult PressKeyIn(const std::string& windowId, const std::string& key);

// Answers the server's error box: Return presses OK, Escape presses Cancel.
::testing::AssertionResult AnswerErrorBox(const std::string& key, std::chrono::milliseconds timeout = 5s);

// Asks the window to close as a window manager does when its close button is
// pressed (a WM_DELETE_WINDOW message).
::testing::AssertionResult RequestClose(const std::string& windowId);

// The screen's pixels of a rectangle in screen coordinates, 3 bytes (RGB)
// each, row by row; empty when the screen cannot be read (ImageMagick's import).
std::string ScreenPixels(int x, int y, int width, int height);

// Saves a picture of the whole screen.
::testing::AssertionResult Screenshot(const std::filesystem::path& file);

}  // namespace e2e
