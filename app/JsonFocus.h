#pragma once
// Keyboard focus for JSON requests: the focus op gives a widget the focus
// (and its window the activation, so typed keys land in it), and Form1's
// ActiveControl reads the widget that has it.
#include "protocol/wire/Json.h"
#include "toolkit/controls/Controls.h"

// Gives `target` the keyboard focus; raises EJsonRequestError NotFocusable
// for one that cannot take it (the window itself, a hidden or disabled
// widget, one that takes no focus such as a label).
void FocusWidget(TComponent& target);

// The name of the widget of `window` that has the focus, or null.
wire::TJsonValue ActiveControlName(TControl& window);
