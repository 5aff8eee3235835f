#pragma once
// The Qt signals behind the JSON events of a widget: change (an edit's or
// combo box's Text, a memo's Lines, a list's ItemIndex, a check box's State,
// a scroll bar's Position, each with its value as a get reads it), return
// (Return pressed in an edit) and dblclick. They are connected once per
// widget, when a connection first watches it, and go with the widget.
#include <functional>
#include <memory>
#include <string_view>

#include "protocol/wire/Json.h"
#include "toolkit/controls/Controls.h"

// What a connected widget calls: the widget, the event kind, the event's
// extra fields (an object, or null).
using TJsonEventSink = std::function<void(const TControl& sender, std::string_view kind, const wire::TJsonValue& extra)>;

// Connects the widget's signals to the sink (nothing when done before). The
// sink is held weakly: once it is gone, the signals do nothing.
void ConnectJsonEvents(TControl& widget, const std::shared_ptr<TJsonEventSink>& sink);
