/*
 * Runs ChosenQtPlatform over a table of environments and Qt arguments and compares the platform
 * name it returns. The rows expect "xcb" where an X display stands beside signs of a Wayland
 * session and the user has named no platform, and an empty name otherwise. Variables reach the
 * function through a callback, so the results do not depend on the session that runs the tests.
 */
#include "app/QtPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct PlatformCase {
  const char* title;
  std::map<std::string, std::string> environment;
  std::vector<std::string> qtArguments;
  std::string platform;  // empty: Qt chooses
};

// GoogleTest finds this by argument-dependent lookup and shows the title of a failing case instead
// of the struct's bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.title; }

class QtPlatformChoice : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(QtPlatformChoice, FollowsTheSessionAndTheUser) {
  const PlatformCase& c = GetParam();
  // Answers as getenv does: null for a variable that is not set, a pointer to an empty string for
  // one set to nothing. The pointers lead into the case's own map, which outlives the call.
  const auto lookup = [&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(ChosenQtPlatform(lookup, c.qtArguments), c.platform);
}

// In other_qt_options_are_no_choice the word "-platform" is the value of -title, so xcb is still
// expected. Titles become test names and must stay unique, with letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    Table, QtPlatformChoice,
    ::testing::Values(
        PlatformCase{"x11_session", {{"DISPLAY", ":0"}}, {}, ""},
        PlatformCase{"wayland_with_xwayland", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, "xcb"},
        PlatformCase{"wayland_session_type_with_xwayland",
                     {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                     {},
                     "xcb"},
        PlatformCase{"wayland_alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        PlatformCase{"empty_display_is_none", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        PlatformCase{"empty_wayland_display_is_none", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}}, {}, ""},
        PlatformCase{"x11_session_type", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, {}, ""},
        PlatformCase{"user_chose_by_environment",
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
                     {},
                     ""},
        PlatformCase{"empty_platform_variable_is_no_choice",
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", ""}},
                     {},
                     "xcb"},
        PlatformCase{"user_chose_by_option",
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                     {"-platform", "wayland"},
                     ""},
        PlatformCase{"user_chose_by_double_dash_option",
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                     {"--platform", "wayland"},
                     ""},
        PlatformCase{"other_qt_options_are_no_choice",
                     {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                     {"-style", "fusion", "-title", "-platform"},
                     "xcb"},
        PlatformCase{"nothing_at_all", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
