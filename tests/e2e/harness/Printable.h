#pragma once

#include <string>
#include <string_view>

namespace e2e {

// Renders bytes for a test failure message: CR, LF, tab, backslash and every
// byte outside printable ASCII become escapes (\r, \n, \t, \\, \xNN), and long
// texts are shortened in the middle.
std::string Printable(std::string_view bytes);

}  // namespace e2e
