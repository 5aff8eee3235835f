#pragma once
// The class registry: the classes that instructions may name.
#include <string_view>
#include <vector>

#include "toolkit/runtime/TypInfo.h"

// Walks from the class towards TPersistent appending each class not yet
// listed; stops at a listed class or an equal name (ASCII case folded).
void RegisterClass(const TClassInfo& cls);
void RegisterClasses(const std::vector<const TClassInfo*>& classes);
// The first listed class whose name matches the first 255 bytes of `name`, ASCII case folded; nullptr when none.
const TClassInfo* GetClass(std::string_view name);
// The listed classes in order of registration.
const std::vector<const TClassInfo*>& RegisteredClasses();
// Empties the list (tests only).
void UnregisterAllClasses();
