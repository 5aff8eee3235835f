#pragma once
// The text sent to the client when the user clicks a widget or the main
// window: "click <name>", plus " <Text>" for a combo box, " <ItemIndex>" for
// a list box and " <SelText>" for a memo. No line end, no quoting.
#include <string>

#include "toolkit/controls/Controls.h"

std::string ClickNotification(TControl& sender);
