#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "harness/Stress.h"

namespace e2e {

using namespace std::chrono_literals;

// Helpers for tests of what reaches a client, and how: whole texts in order.

// Exactly these bytes arrive next on the peer within the timeout; they are
// taken from its buffer (what follows stays).
::testing::AssertionResult ExpectNext(Peer& peer, const std::string& expected, std::chrono::milliseconds timeout = 5s);

// Reads like a client that takes its time: what has come, then a pause,
// until the buffer holds `bytes`, the connection ends, or nothing has come
// for `quiet`. Returns the bytes appended.
std::size_t ReadAtOwnPace(Peer& peer, std::size_t bytes, std::chrono::milliseconds quiet = 2s,
                          std::chrono::milliseconds pause = 2ms);

// Sends `instruction` from `sender` again and again, each once the server's
// log (at `logPath`) shows the one before received, until the log reports a
// text refused with "Send buffer full, try again later" (the current
// client's queue is full) or `limit` instructions have gone. `sent` counts
// them: the refused one, and at most one more sent before the refusal was
// logged, included.
::testing::AssertionResult FillCurrentClientsQueue(Peer& sender, const std::filesystem::path& logPath,
                                                   const std::string& instruction, int limit, int& sent);

}  // namespace e2e
