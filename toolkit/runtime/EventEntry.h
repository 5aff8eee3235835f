#pragma once
// The catch point of every event entry, as a hook. The libraries that raise
// events (a socket's, a control's, a window's) run each entry through
// RunEventEntry; the application object installs its catch point
// (TApplication::HandleEvent) here, so no library below it needs to know it.
#include <functional>

using TEventEntry = std::function<void()>;
using TEventEntryHook = std::function<void(const TEventEntry&)>;

// Installs the catch point; an empty hook removes it.
void SetEventEntryHook(TEventEntryHook hook);

// Runs one event entry through the installed catch point, or directly when
// none is installed (a tool, a test without an application object).
void RunEventEntry(const TEventEntry& entry);
