/*
 * Runs xdotool and ImageMagick's import as child processes and turns their exit codes and output
 * into test results. Searching is the base: the wait for a window to vanish repeats a single
 * search, and answering the error box finds its window first, then focuses it and sends the key.
 * No state is kept between calls, so each one asks the display afresh.
 */
#include "harness/XDisplay.h"

#include <sstream>
#include <thread>
#include <vector>

#include "harness/Subprocess.h"

namespace e2e {

namespace {

constexpr auto kCommandTimeout = 5s;

::testing::AssertionResult Run(const std::vector<std::string>& argv) {
  CommandResult r = RunCommand(argv, kCommandTimeout);
  if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
  std::ostringstream command;
  for (const auto& a : argv) command << a << ' ';
  auto failure = ::testing::AssertionFailure() << command.str();
  if (r.timedOut) return failure << "timed out";
  return failure << "exited with " << r.exitCode;
}

}  // namespace

std::optional<std::string> FindWindow(const std::string& namePattern, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    CommandResult r = RunCommand({"xdotool", "search", "--onlyvisible", "--name", namePattern}, kCommandTimeout);
    std::istringstream ids(r.output);
    std::string id;
    // Only the first id printed is used; a search that succeeds but prints nothing counts as no
    // match yet.
    if (r.exitCode == 0 && ids >> id) return id;
    // Checked after the search, so a zero timeout still searches once; NoWindowWithin relies on
    // that.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

bool NoWindowWithin(const std::string& namePattern, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (!FindWindow(namePattern, 0ms)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::optional<WindowGeometry> GetWindowGeometry(const std::string& windowId) {
  CommandResult r = RunCommand({"xdotool", "getwindowgeometry", "--shell", windowId}, kCommandTimeout);
  if (r.exitCode != 0) return std::nullopt;
  WindowGeometry g;
  int found = 0;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    int value = std::stoi(line.substr(eq + 1));
    if (name == "X") g.x = value, ++found;
    else if (name == "Y") g.y = value, ++found;
    else if (name == "WIDTH") g.width = value, ++found;
    else if (name == "HEIGHT") g.height = value, ++found;
  }
  // All four values must have been seen, so output that lacks one, for example HEIGHT, gives no
  // geometry instead of a zero size.
  if (found != 4) return std::nullopt;
  return g;
}

::testing::AssertionResult ClickAt(int x, int y) {
  // No --sync: it waits for the pointer to move and hangs when the pointer is
  // already there (a second click at the same spot).
  return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.05", "click", "1"});
}

::testing::AssertionResult PressKeyIn(const std::string& windowId, const std::string& key) {
  // Focus comes first because xdotool sends the key to the focused window; --sync waits until the
  // focus has moved, and a failure here means that no key is sent.
  if (auto focused = Run({"xdotool", "windowfocus", "--sync", windowId}); !focused) return focused;
  return Run({"xdotool", "key", key});
}

::testing::AssertionResult AnswerErrorBox(const std::string& key, std::chrono::milliseconds timeout) {
  auto box = FindWindow("^tobrel$", timeout);
  if (!box) return ::testing::AssertionFailure() << "no error box (a window named tobrel) appeared";
  return PressKeyIn(*box, key);
}

std::string ScreenPixels(int x, int y, int width, int height) {
  const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                           std::to_string(y);
  CommandResult result = RunCommand({"import", "-window", "root", "-crop", crop, "-depth", "8", "rgb:-"}, 10s);
  // Three bytes for each pixel: a 10x4 rectangle must give 120. A rectangle reaching past the
  // screen's edge is cropped smaller, so it comes back empty rather than misaligned.
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (result.timedOut || result.exitCode != 0 || result.output.size() != size) return {};
  return result.output;
}

::testing::AssertionResult Screenshot(const std::filesystem::path& file) {
  return Run({"import", "-window", "root", file.string()});
}

}  // namespace e2e
