// The platform choice for Wayland sessions that also offer X11.
#include "app/QtPlatform.h"

#include <string_view>

#include "app/Options.h"

namespace {
// An empty variable counts as unset, so QT_QPA_PLATFORM="" does not stop the choice below.
bool IsSet(const char* value) { return value && *value; }
}  // namespace

std::string ChosenQtPlatform(const std::function<const char*(const char*)>& environment,
                             const std::vector<std::string>& qtArguments) {
  if (NamesQtPlatform(qtArguments) || IsSet(environment("QT_QPA_PLATFORM"))) return {};
  if (!IsSet(environment("DISPLAY"))) return {};
  const char* sessionType = environment("XDG_SESSION_TYPE");
  // Either sign is enough. The null test must come first, because a string_view cannot be built
  // from a null pointer.
  const bool wayland = IsSet(environment("WAYLAND_DISPLAY")) || (sessionType && std::string_view(sessionType) == "wayland");
  return wayland ? "xcb" : std::string();
}
