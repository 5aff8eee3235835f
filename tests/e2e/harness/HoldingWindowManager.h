#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace e2e {

// A window manager on the X display of the environment that shows no window
// until told: it takes every top-level window's map request and holds it (as
// a compositor that never shows or activates a window), while it carries out
// their configure requests. The program asks for it with Pump(); ShowHeld()
// maps what it held and steps down.
class HoldingWindowManager {
 public:
  HoldingWindowManager() = default;
  ~HoldingWindowManager();
  HoldingWindowManager(const HoldingWindowManager&) = delete;
  HoldingWindowManager& operator=(const HoldingWindowManager&) = delete;

  // Fails when the display cannot be opened or another window manager runs.
  ::testing::AssertionResult Start();
  // Handles the requests that came meanwhile; returns the windows held so far.
  std::size_t Pump();
  // Maps every window held and leaves the display to its clients.
  void ShowHeld();

 private:
  xcb_connection_t* connection_ = nullptr;
  std::vector<std::uint32_t> held_;
};

}  // namespace e2e
