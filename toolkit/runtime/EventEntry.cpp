// The installed catch point of event entries.
#include "toolkit/runtime/EventEntry.h"

#include <utility>

namespace {

TEventEntryHook& Hook() {
  static TEventEntryHook hook;
  return hook;
}

}  // namespace

void SetEventEntryHook(TEventEntryHook hook) { Hook() = std::move(hook); }

void RunEventEntry(const TEventEntry& entry) {
  if (const TEventEntryHook& hook = Hook())
    hook(entry);
  else
    entry();
}
