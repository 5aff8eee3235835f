#pragma once
// The creatable widget classes, registered by the main window's creation handler.
#include <vector>

#include "toolkit/runtime/TypInfo.h"

// The twelve widget classes in registration order: TScrollBar, TGroupBox,
// TComboBox, TListBox, TEdit, TMemo, TStaticText, TButton, TCheckBox,
// TToggleBox, TRadioButton, TLabel.
const std::vector<const TClassInfo*>& WidgetClasses();
// Registers them (and so their ancestors) with the class registry.
void RegisterWidgetClasses();
