#pragma once
// The join between the property tables (pure data) and the controls (Qt):
// gives a descriptor of class `className` its read and write access, and a
// class its owner constructor.
#include <string_view>

#include "toolkit/TypInfo.h"

// Fills info.Read and info.Write for the property of that class.
void BindPropertyAccess(std::string_view className, TPropInfo& info);
// The owner constructor of a control class; empty for the non-control bases.
TComponentFactory ControlFactory(std::string_view className);
