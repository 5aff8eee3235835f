#pragma once
// Which Qt platform the program asks for when the user chose none.
#include <functional>
#include <string>
#include <vector>

// Takes a lookup of environment variables (null when unset) and Qt's
// arguments from the command line; returns the platform to ask Qt for, or
// empty to leave the choice to Qt.
//
// In a Wayland session that also runs Xwayland (DISPLAY set), X11 is chosen:
// a native Wayland window cannot be placed by the program nor learn where it
// is, and its compositor shows the program's name for an empty title, while
// Xwayland does both as any X server. A platform named by -platform or by
// QT_QPA_PLATFORM is always left as it is.
std::string ChosenQtPlatform(const std::function<const char*(const char*)>& environment,
                             const std::vector<std::string>& qtArguments);
