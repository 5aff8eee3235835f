#pragma once
// The creatable widget classes, registered by the main window's creation handler.
#include <vector>

#include "toolkit/runtime/TypInfo.h"

// The widget classes in registration order: those whose declaration says
// they are registered at start-up, in the order of ClassDeclarations().
const std::vector<const TClassInfo*>& WidgetClasses();
// Registers them (and so their ancestors) with the class registry.
void RegisterWidgetClasses();
