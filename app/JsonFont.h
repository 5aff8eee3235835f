#pragma once
// A control's Font as a JSON object: {"name": <family, "default" for the
// default one>, "size": <points, 0 for the default size>, "bold", "italic",
// "underline": <true/false>, "color": <a TColor number, as Color reads>}.
// A write takes any of these members and leaves the others as they are.
#include <string>

#include "protocol/wire/Json.h"
#include "toolkit/controls/ControlParts.h"

// The largest point size a font takes: a size far beyond what a screen can
// show would have Qt lay out and cache glyphs of that size.
inline constexpr int kMaxFontSize = 1000;

// Raises EJsonRequestError (WrongType, UnknownProperty for another member,
// OutOfRange) when `value` is no font object of the property `prop`; writes
// nothing.
void CheckJsonFont(const std::string& prop, const wire::TJsonValue& value);
// Writes the members of an object CheckJsonFont accepted.
void WriteJsonFont(TFont& font, const wire::TJsonValue& value);
wire::TJsonValue ReadJsonFont(const TFont& font);
