#pragma once
// The walks over the catalogue that both documents share.
#include <cstddef>
#include <string>

#include "toolkit/runtime/TypInfo.h"

namespace widgetdoc {

// The count as English prose writes it: "twelve", and digits from 21 on.
std::string CountWord(std::size_t count);
// Fails (message on stderr, false) when a widget class does not say what it
// is, where it shows its name, when it notifies clicks and how its picture
// is made (the Description of its declaration).
bool EveryWidgetHasADescription();
// Fails (message on stderr, false) when a property that `set` can write, of
// any class a client can name or of Form1, does not say what it does on the
// window.
bool EveryWritablePropertyHasAnEffect();

}  // namespace widgetdoc
