#include "toolkit/runtime/ClassRegistry.h"

#include <algorithm>
#include <mutex>

#include "toolkit/runtime/AsciiCase.h"

namespace {

// Requested class names are significant up to 255 bytes.
constexpr size_t kMaxNameLength = 255;

struct TClassList {
  std::mutex Lock;
  std::vector<const TClassInfo*> Classes;  // in order of registration
};

TClassList& Registry() {
  static TClassList registry;
  return registry;
}

// The first listed class whose name matches; the caller holds the lock.
const TClassInfo* FindListed(const std::vector<const TClassInfo*>& classes, std::string_view name) {
  for (const TClassInfo* cls : classes)
    if (SameTextAscii(cls->ClassName, name)) return cls;
  return nullptr;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
  TClassList& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto& classes = registry.Classes;
  for (const TClassInfo* c = &cls; c; c = c->Parent) {
    if (std::find(classes.begin(), classes.end(), c) != classes.end()) return;
    if (FindListed(classes, c->ClassName)) return;
    classes.push_back(c);
    if (c->ClassName == "TPersistent") return;
  }
}

void RegisterClasses(const std::vector<const TClassInfo*>& classes) {
  for (const TClassInfo* cls : classes)
    if (cls) RegisterClass(*cls);
}

const TClassInfo* GetClass(std::string_view name) {
  TClassList& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  return FindListed(registry.Classes, name.substr(0, std::min(name.size(), kMaxNameLength)));
}

const std::vector<const TClassInfo*>& RegisteredClasses() { return Registry().Classes; }

void UnregisterAllClasses() {
  TClassList& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  registry.Classes.clear();
}
