#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Client.h"

namespace e2e {

using namespace std::chrono_literals;

// The main window under Xvfb without a window manager: no frame, so its client
// area starts at its position. A widget at Left=L, Top=T is at (682+L, 115+T).
inline constexpr int kFormLeft = 682;
inline constexpr int kFormTop = 115;
inline constexpr int kFormWidth = 320;
inline constexpr int kFormHeight = 240;

// Everything the client receives within a bounded window equals `expected`.
// Reads until as many bytes as expected have arrived or the window has passed,
// then listens `settle` longer, so that a duplicate or a stray text that
// follows is caught too. An empty expectation listens for the whole window.
::testing::AssertionResult ReceivesExactly(Client& client, std::string_view expected,
                                           std::chrono::milliseconds window = 1500ms,
                                           std::chrono::milliseconds settle = 500ms);

// Sends one instruction and checks everything that comes back, as above. The
// reply and any notification raised inside the instruction leave the server
// together, so a shorter settling time will do.
::testing::AssertionResult Exchange(Client& client, std::string_view instruction, std::string_view expected,
                                    std::chrono::milliseconds window = 1500ms,
                                    std::chrono::milliseconds settle = 150ms);

// A real left-button click at (x, y) of the main window's client area;
// `clicks` 2 is a double click (the clicks 100 ms apart, well within the
// double-click time).
::testing::AssertionResult ClickInForm(int x, int y, int clicks = 1);

// Presses a key (an X key name such as "Down") into whatever has the keyboard
// focus, without moving the focus first.
::testing::AssertionResult PressKey(const std::string& key);

// How many log messages equal `message`.
std::size_t CountOf(const std::vector<std::string>& messages, const std::string& message);

// The list that a comma-text encodes (the server's list encoding: items
// separated by commas or white space, quoted with doubled inner quotes).
std::vector<std::string> DecodeCommaText(std::string_view text);

}  // namespace e2e
